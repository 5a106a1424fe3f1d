// Asked on the way to export when some sizes are stale or not rendered: export what there is,
// or render those first.
import { thRender } from "../../i18n/thRender";
import { Button, OverlayPanel } from "../../ui";
import type { ClipRenderState } from "./useClipRender";

const T = thRender.screen;

export function ExportConfirm({ state }: { state: ClipRenderState }) {
  const { confirming } = state;
  return (
    <OverlayPanel
      open={confirming !== null}
      variant="modal"
      onClose={() => state.setConfirming(null)}
      title={T.confirmTitle}
      footer={
        <>
          <Button
            onClick={() => {
              state.setConfirming(null);
              state.navigate(state.exportPath);
            }}
          >
            {T.useExisting}
          </Button>
          <Button variant="primary" onClick={state.renderConfirmed}>
            {T.renderFirst}
          </Button>
        </>
      }
    >
      <ul>
        {confirming?.stale.map((r) => (
          <li key={`s${r}`}>{T.confirmStale(r)}</li>
        ))}
        {confirming?.missing.map((r) => (
          <li key={`m${r}`}>{T.confirmMissing(r)}</li>
        ))}
      </ul>
    </OverlayPanel>
  );
}
