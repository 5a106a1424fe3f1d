// Which local agent is the brain in the local mode: the two subscriptions as a radio group,
// the setup wizard of the chosen one and, once it answers (or fails to), its model settings.
import { useCallback, useState } from "react";
import { aiSetLocalBrain, errorText } from "../../../bridge";
import { thLocalSetup } from "../../../i18n/thAiSource";
import {
  LOCAL_TOOL_INFO,
  LOCAL_TOOLS,
  localSourceOf,
  type LocalTool,
} from "../../../bridge/shapes/aiCatalog";
import type { SetupKind } from "../../../lib/ai/localSetup";
import { SettingRow } from "../parts";
import { LocalSetupWizard } from "./LocalSetupWizard";
import { ModelSettingsBlock } from "./ModelSettingsBlock";

const T = thLocalSetup.chooser;

export function LocalBrainChooser({
  tool,
  onChanged,
  onError,
}: {
  tool: LocalTool;
  onChanged: () => void;
  onError: (text: string) => void;
}) {
  const [kinds, setKinds] = useState<Partial<Record<LocalTool, SetupKind>>>({});
  const onState = useCallback(
    (which: LocalTool, kind: SetupKind) => setKinds((known) => ({ ...known, [which]: kind })),
    [],
  );
  const choose = async (next: LocalTool) => {
    if (next === tool) return;
    try {
      await aiSetLocalBrain(next);
    } catch (failure) {
      onError(errorText(failure, thLocalSetup.failed));
    }
    onChanged();
  };
  const kind = kinds[tool];
  return (
    <div className="local-brain">
      <SettingRow title={T.row} tip={T.tip}>
        <div className="set-radios" role="radiogroup" aria-label={T.group}>
          {LOCAL_TOOLS.map((id) => (
            <label key={id} className="set-radio">
              <input
                type="radio"
                name="local-brain"
                checked={id === tool}
                onChange={() => void choose(id)}
              />
              <span>{LOCAL_TOOL_INFO[id].plan}</span>
            </label>
          ))}
        </div>
      </SettingRow>
      <LocalSetupWizard tool={tool} onError={onError} onState={onState} />
      {kind === "ready" || kind === "error" ? (
        <ModelSettingsBlock source={localSourceOf(tool)} onError={onError} />
      ) : null}
    </div>
  );
}
