// The keyword section's open dialog: the sample, adding by hand, a keyword's emoji and the
// sound of a keyword or of them all.
import type { Ratio } from "../../../lib/project/types";
import { thFinish } from "../../../i18n/thFinish";
import { Button } from "../../../ui";
import { AddKeywordDialog, EmojiDialog } from "./KeywordDialogs";
import { KeywordSample } from "./KeywordSample";
import { shownEmoji } from "./keywords";
import { SoundSwapDialog } from "./sounds";
import type { KeywordsPanelState } from "./useKeywordsPanel";

const T = thFinish.keywords;

export function KeywordPanelDialogs({ state, ratio }: { state: KeywordsPanelState; ratio: Ratio }) {
  const { dialog, setDialog, view, settings, edits } = state;
  const close = () => setDialog(null);
  if (!dialog) return null;
  if (dialog.kind === "sample") {
    const hit = state.hits.find((h) => h.id === dialog.id);
    return hit ? (
      <KeywordSample
        hit={hit}
        paint={state.paint}
        ratio={ratio}
        emoji={shownEmoji(hit, settings.emoji)}
        onClose={close}
      />
    ) : null;
  }
  if (dialog.kind === "add") {
    return (
      <AddKeywordDialog
        words={view.words}
        totalSec={view.totalSec}
        onClose={close}
        onAdd={state.addByHand}
      />
    );
  }
  if (dialog.kind === "emoji") {
    const keyword = state.keywordOf(dialog.id);
    if (!keyword) return null;
    return (
      <EmojiDialog
        word={keyword.text}
        current={keyword.emoji}
        after={keyword.emojiAt === "after"}
        canUseAi={settings.emoji === "auto" && typeof keyword.emoji === "string"}
        onClose={close}
        onApply={({ emoji, after }) => edits.emoji(dialog.id, emoji, after)}
      />
    );
  }
  const id = dialog.id;
  return (
    <SoundSwapDialog
      open
      title={id ? T.soundOf(state.keywordOf(id)?.text ?? "") : T.defaultSound}
      description=""
      audio={state.audio}
      onClose={close}
      onApply={(ref) => edits.sound(id, ref)}
      extra={
        <>
          {id && (
            <Button
              variant="ghost"
              onClick={() => {
                edits.defaultSound(id);
                close();
              }}
            >
              {T.useDefaultSound}
            </Button>
          )}
          <Button
            variant="ghost"
            onClick={() => {
              edits.sound(id, null);
              close();
            }}
          >
            {T.noSoundChoice}
          </Button>
        </>
      }
    />
  );
}
