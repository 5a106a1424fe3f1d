// The models of one AI source: one row per role (reasoning with its effort, main, fast that may
// follow main, animation), each a choice of the catalogue's models, and for the providers with
// their own keys a model named by hand.
import { useEffect, useState } from "react";
import {
  aiGetModels,
  aiSetReasonEffort,
  aiSetRoleModel,
  aiSetSameModel,
  errorText,
  type SourceModels,
} from "../../../bridge";
import { thAiSource } from "../../../i18n/thAiSource";
import {
  DEFAULT_REASON_EFFORT,
  REASON_EFFORTS,
  type AiSource,
  type ModelRole,
  type ReasonEffort,
} from "../../../bridge/shapes/aiCatalog";
import {
  catalogModel,
  catalogModelSummary,
  EFFORT_INFO,
  MODEL_CATALOG,
  ROLE_INFO,
} from "../../../lib/ai/models";
import { isValidModelId } from "../../../bridge/shapes/aiModels";
import {
  allowsCustomModel,
  defaultModelOf,
  inCatalog,
  modelsAtDefaults,
  shownModelOf,
} from "../../../lib/ai/modelSummary";
import { Button } from "../../../ui";
import { Tip } from "../parts";
import "./aiSource.css";

const T = thAiSource.models;
const CUSTOM = "__custom__";

export function ModelSettingsBlock({
  source,
  onError,
}: {
  source: AiSource;
  onError: (text: string) => void;
}) {
  const [models, setModels] = useState<SourceModels | null>(null);
  const [open, setOpen] = useState(false);
  // The roles whose custom entry is open, with what is typed.
  const [custom, setCustom] = useState<Partial<Record<ModelRole, string>>>({});

  useEffect(() => {
    let alive = true;
    setModels(null);
    setCustom({});
    aiGetModels().then(
      (settings) => alive && setModels(settings.sources[source] ?? null),
      (failure) => alive && onError(errorText(failure, T.failed)),
    );
    return () => {
      alive = false;
    };
    // A new error callback on a later draw does not load again.
  }, [source]);

  if (!models) return null;

  const apply = async (work: () => Promise<{ sources: Record<string, SourceModels> }>) => {
    try {
      const settings = await work();
      const next = settings.sources[source];
      if (next) setModels(next);
    } catch (failure) {
      onError(errorText(failure, T.failed));
    }
  };

  const setRole = (role: ModelRole, model: string) =>
    apply(() => aiSetRoleModel(source, role, model));

  const toggleSame = async (same: boolean) => {
    const main = models.main;
    await apply(() => aiSetSameModel(source, same));
    // Leaving `same` pins fast to what it showed, so it does not fall back to its own default.
    if (!same) await setRole("fast", main);
  };

  const row = (role: ModelRole) => {
    const current = shownModelOf(models, role);
    const entry = custom[role];
    const known = catalogModel(source, current);
    const followsMain = role === "fast" && models.same;
    const tipParts: string[] = [ROLE_INFO[role].description];
    if (entry === undefined) tipParts.push(known ? catalogModelSummary(known) : T.customTip);
    const fallback = defaultModelOf(models, role);
    return (
      <div className="model-row" key={role} data-role={role}>
        <label className="model-row__label">
          <span>{ROLE_INFO[role].name}</span>
          <Tip text={tipParts.join(" · ")} />
          <select
            className="field__input"
            value={entry !== undefined ? CUSTOM : current}
            disabled={followsMain}
            aria-label={ROLE_INFO[role].name}
            onChange={(event) => {
              const value = event.target.value;
              if (value === CUSTOM) {
                setCustom((open) => ({
                  ...open,
                  [role]: inCatalog(source, current) ? "" : current,
                }));
                return;
              }
              setCustom(({ [role]: _closed, ...rest }) => rest);
              void setRole(role, value);
            }}
          >
            {MODEL_CATALOG[source].map((model) => (
              <option key={model.id} value={model.id}>
                {model.label}
                {model.id === fallback ? T.defaultMark : ""}
              </option>
            ))}
            {!inCatalog(source, current) ? (
              <option value={current}>{T.customId(current)}</option>
            ) : null}
            {allowsCustomModel(source) ? <option value={CUSTOM}>{T.customNew}</option> : null}
          </select>
        </label>
        {role === "reason" ? (
          <EffortSelect
            models={models}
            onChange={(effort) => void apply(() => aiSetReasonEffort(source, effort))}
          />
        ) : null}
        {entry !== undefined ? (
          <CustomEntry
            value={entry}
            onChange={(value) => setCustom((open) => ({ ...open, [role]: value }))}
            onSave={() => {
              setCustom(({ [role]: _closed, ...rest }) => rest);
              void setRole(role, entry.trim());
            }}
            onCancel={() => setCustom(({ [role]: _closed, ...rest }) => rest)}
          />
        ) : null}
      </div>
    );
  };

  return (
    <div className="model-block" data-source={source}>
      <div className="model-block__head">
        <strong>{T.title}</strong>
        <span className="muted">{modelsAtDefaults(models) ? T.atDefaults : T.customised}</span>
        <Tip text={T.tip} />
        <Button size="sm" variant="ghost" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
          {open ? T.close : T.open}
        </Button>
      </div>
      {open ? (
        <div className="model-block__rows">
          {row("reason")}
          {row("main")}
          <label className="model-block__same">
            <input
              type="checkbox"
              checked={models.same}
              onChange={(event) => void toggleSame(event.target.checked)}
            />
            {T.same}
          </label>
          {row("fast")}
          {row("animation")}
        </div>
      ) : null}
    </div>
  );
}

function EffortSelect({
  models,
  onChange,
}: {
  models: SourceModels;
  onChange: (effort: ReasonEffort) => void;
}) {
  const tip = [
    T.effortTip,
    ...REASON_EFFORTS.map((e) => `${EFFORT_INFO[e].name}: ${EFFORT_INFO[e].note}`),
  ].join(" · ");
  return (
    <label className="model-row__effort">
      <span>{T.effort}</span>
      <Tip text={tip} />
      <select
        className="field__input"
        aria-label={T.effort}
        value={models.reasonEffort || DEFAULT_REASON_EFFORT}
        onChange={(event) => onChange(event.target.value as ReasonEffort)}
      >
        {REASON_EFFORTS.map((effort) => (
          <option key={effort} value={effort}>
            {EFFORT_INFO[effort].name}
            {effort === DEFAULT_REASON_EFFORT ? T.defaultMark : ""}
          </option>
        ))}
      </select>
    </label>
  );
}

function CustomEntry({
  value,
  onChange,
  onSave,
  onCancel,
}: {
  value: string;
  onChange: (value: string) => void;
  onSave: () => void;
  onCancel: () => void;
}) {
  const valid = isValidModelId(value) && value.trim().length <= 128;
  return (
    <div className="model-row__custom">
      <input
        className="field__input"
        placeholder={T.customPlaceholder}
        value={value}
        spellCheck={false}
        autoComplete="off"
        aria-invalid={!valid && value !== ""}
        onChange={(event) => onChange(event.target.value)}
      />
      <Button size="sm" variant="primary" disabled={!valid} onClick={onSave}>
        {T.save}
      </Button>
      <Button size="sm" onClick={onCancel}>
        {T.cancel}
      </Button>
      {!valid && value !== "" ? <p className="form-error">{T.badName}</p> : null}
    </div>
  );
}
