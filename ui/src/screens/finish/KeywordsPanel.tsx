// The clip's keyword pop-ups: big words that pop up when they are said. The section sets the
// clip's own pop-up settings over the channel's, lists every timed keyword with its look, emoji
// and sound, adds keywords by hand and lets the AI pick them.
import { channelStyleLink } from "../../app/channelStyleIndex";
import { thFinish } from "../../i18n/thFinish";
import { Button, Pill } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import { KeywordPanelDialogs } from "./panels/KeywordPanelDialogs";
import { KeywordRow } from "./panels/KeywordRow";
import { KeywordSettings } from "./panels/KeywordSettings";
import { useKeywordsPanel } from "./panels/useKeywordsPanel";
import "./panels/panels.css";

const T = thFinish.keywords;

export function KeywordsPanel(props: FinishPanelProps) {
  const state = useKeywordsPanel(props);
  const { settings, hits, automatic, own } = state;
  const status = !settings.enabled
    ? T.off
    : hits.length
      ? `${T.count(hits.length)}${automatic ? T.automatic : ""}`
      : T.none;

  return (
    <section className="finish-panel" aria-label={T.title}>
      <header className="finish-panel-head">
        <h3>{T.title}</h3>
        <Pill tone={own ? "amber" : "plain"}>{own ? T.thisClip : T.byChannel}</Pill>
      </header>
      <p className="finish-tip">{T.tip}</p>
      <label className="finish-row">
        <input
          type="checkbox"
          checked={settings.enabled}
          onChange={(e) => state.set("enabled", e.currentTarget.checked)}
        />
        {T.on}
      </label>
      <p className="finish-tip" role="status">
        {status}
        {state.sfxOff ? T.silent : ""}
      </p>
      {settings.enabled && (
        <>
          <KeywordSettings state={state} />
          <ul className="finish-list" aria-label={T.list}>
            {hits.map((hit) => (
              <KeywordRow key={hit.id} hit={hit} state={state} />
            ))}
          </ul>
          <div className="finish-row">
            <Button size="sm" onClick={() => state.setDialog({ kind: "add" })}>
              {T.add}
            </Button>
            <Button
              size="sm"
              disabled={state.busy || state.view.words.length === 0}
              onClick={state.askAi}
            >
              {T.askAi}
            </Button>
            {!automatic && (
              <Button size="sm" variant="ghost" onClick={state.edits.backToAuto}>
                {T.backToAuto}
              </Button>
            )}
            <Button
              size="sm"
              variant="ghost"
              to={channelStyleLink(props.channel.id, { section: "text", card: "keywordPopup" })}
            >
              {T.channelValue}
            </Button>
          </div>
        </>
      )}
      <KeywordPanelDialogs state={state} ratio={props.ratio} />
    </section>
  );
}
