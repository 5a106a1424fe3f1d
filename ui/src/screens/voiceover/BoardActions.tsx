// The voice-over board's actions: the main button that makes whatever the scenes still miss with
// the menu of the rest (voices, pictures, own footage, screen recordings, animations), and the
// toolbar of the chosen scenes.
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { Button, DropdownMenu } from "../../ui";
import { type Completeness, mainLabel, mainTitle, type SelectionAction } from "./boardRules";

export interface BoardMenuActions {
  makeMissing(): void;
  voiceMissing(): void;
  picturesMissing(): void;
  ownFootage(): void;
  screenAll(): void;
  screenNew(): void;
  replan(): void;
  animateFill(): void;
  stopAnimations(): void;
  animateAll(): void;
  setAuto(on: boolean): void;
}

export function BoardMenu(props: {
  busy: boolean;
  voiceReady: boolean;
  done: Completeness;
  hasScript: boolean;
  /** Animations still waiting in the queue. */
  pending: number;
  auto: boolean;
  actions: BoardMenuActions;
}) {
  const { busy, done, actions: a } = props;
  const complete = done.noVoice + done.noPicture === 0;
  return (
    <div className="vo-board__main">
      <Button
        variant="primary"
        disabled={busy || !props.voiceReady || complete}
        title={mainTitle(done)}
        onClick={a.makeMissing}
      >
        {mainLabel(done)}
      </Button>
      <DropdownMenu
        label={T.more}
        buttonClassName="btn btn-secondary"
        items={[
          { id: "voice", label: T.voiceMissing, onSelect: a.voiceMissing },
          { id: "pictures", label: T.picturesMissing, onSelect: a.picturesMissing },
          { id: "own", label: T.ownFootage.action, onSelect: a.ownFootage },
          { id: "screen-all", label: T.screen.all, onSelect: a.screenAll },
          { id: "screen-new", label: T.screen.newScenes, onSelect: a.screenNew },
          ...(props.hasScript ? [{ id: "replan", label: T.replan, onSelect: a.replan }] : []),
          ...(complete
            ? [{ id: "anim-fill", label: T.animation.fill, onSelect: a.animateFill }]
            : []),
          props.pending > 0
            ? {
                id: "anim-stop",
                label: T.animation.stopRest(props.pending),
                onSelect: a.stopAnimations,
              }
            : { id: "anim-all", label: T.animation.all, onSelect: a.animateAll },
          {
            id: "anim-auto",
            label: T.animation.auto,
            title: T.animation.autoTitle,
            checked: props.auto,
            keepOpen: true,
            onSelect: () => a.setAuto(!props.auto),
          },
        ].map((item) => ({ ...item, disabled: busy }))}
      />
    </div>
  );
}

/** The toolbar of the chosen scenes. */
export function SelectionBar(props: {
  count: number;
  busy: boolean;
  onAction(action: SelectionAction): void;
  onSelectAll(): void;
  onClear(): void;
}) {
  const { count, busy, onAction } = props;
  return (
    <div className="vo-board__selection" role="toolbar" aria-label={T.selected(count)}>
      <span>{T.selected(count)}</span>
      <Button size="sm" onClick={props.onSelectAll}>
        {T.selectAll}
      </Button>
      <Button size="sm" disabled={busy} onClick={() => onAction("animation")}>
        {T.animation.selection}
      </Button>
      <Button size="sm" disabled={busy} onClick={() => onAction("card")}>
        {T.picture.cardAi}
      </Button>
      <Button size="sm" disabled={busy} onClick={() => onAction("replace")}>
        {T.newPicture}
      </Button>
      <Button size="sm" disabled={busy} onClick={() => onAction("own")}>
        {T.ownFootage.action}
      </Button>
      <Button size="sm" disabled={busy} onClick={() => onAction("screen")}>
        {T.screen.selection}
      </Button>
      <Button size="sm" onClick={props.onClear}>
        {T.clearSelection}
      </Button>
    </div>
  );
}
