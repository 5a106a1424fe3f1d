// The recording's steps as the creator reviews them: one row per step (its line and what it
// does), opened to edit the action, the line and the element it acts on. A step that fails the
// checks opens by itself and shows its problem.
import { useState } from "react";
import {
  SCREEN_ACTION_TYPES,
  type ScreenAction,
  type ScreenActionType,
  type ScreenStep,
  type ScreenTarget,
} from "../../bridge/screenrec";
import { thScreenrec } from "../../i18n/thScreenrec";
import {
  actionLabel,
  blankStep,
  DEFAULT_DY,
  DEFAULT_WAIT_MS,
  KEYS,
  newStepId,
  recordingSeconds,
  stepProblem,
  TARGET_ROLES,
  tidyStep,
} from "../../lib/screenrec/steps";

const T = thScreenrec;
const WAIT_SECONDS = [0.5, 1, 2, 3, 5];
/** The role select's entry for a target found by its text. */
const TEXT_ROLE = "";

/** A step of the list with the key it is drawn under (steps handed in may have no id). */
export interface StepRow {
  key: string;
  step: ScreenStep;
}

export function toRows(steps: readonly ScreenStep[]): StepRow[] {
  return steps.map((step) => ({ key: step.id ?? newStepId(), step }));
}

/** The action after its type changed: what it had that the new type uses, else the defaults. */
function retyped(action: ScreenAction, type: ScreenActionType): ScreenAction {
  const target = action.target ?? { role: "button" };
  switch (type) {
    case "click":
      return { type, target };
    case "fill":
      return { type, target, value: action.value ?? "" };
    case "press":
      return { type, key: action.key ?? "Enter" };
    case "scroll":
      return { type, dy: action.dy ?? DEFAULT_DY };
    case "navigate":
      return { type, url: action.url ?? "" };
    case "wait":
      return { type, ms: action.ms ?? DEFAULT_WAIT_MS };
    default:
      return { type: "none" };
  }
}

export function StepList({
  rows,
  disabled,
  onChange,
}: {
  rows: readonly StepRow[];
  disabled: boolean;
  onChange: (rows: StepRow[]) => void;
}) {
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const toggle = (key: string, on: boolean) =>
    setOpen((keys) => {
      const next = new Set(keys);
      if (on) next.add(key);
      else next.delete(key);
      return next;
    });
  const replace = (key: string, step: ScreenStep) =>
    onChange(rows.map((row) => (row.key === key ? { key, step } : row)));
  const remove = (key: string) => onChange(rows.filter((row) => row.key !== key));
  const move = (index: number, by: -1 | 1) => {
    const to = index + by;
    if (to < 0 || to >= rows.length) return;
    const next = [...rows];
    [next[index], next[to]] = [next[to]!, next[index]!];
    onChange(next);
  };
  const add = () => {
    const step = blankStep();
    const key = step.id!;
    onChange([...rows, { key, step }]);
    toggle(key, true);
  };
  const steps = rows.map((row) => row.step);

  return (
    <section className="screenrec-steps" aria-label={T.steps.heading}>
      <h3>{T.steps.heading}</h3>
      <ol className="screenrec-steps__list">
        {rows.map((row, index) => {
          const problem = stepProblem(tidyStep(row.step));
          const isOpen = open.has(row.key) || problem !== null;
          return (
            <li
              key={row.key}
              className={`screenrec-step${problem ? " has-problem" : ""}`}
              aria-label={T.steps.row(index + 1)}
            >
              {isOpen ? (
                <StepEditor
                  step={row.step}
                  problem={problem}
                  disabled={disabled}
                  first={index === 0}
                  last={index === rows.length - 1}
                  onChange={(step) => replace(row.key, step)}
                  onDone={() => toggle(row.key, false)}
                  onMove={(by) => move(index, by)}
                  onRemove={() => remove(row.key)}
                />
              ) : (
                <div className="screenrec-step__row">
                  <span className="screenrec-step__text">
                    {index + 1}. {row.step.say.trim() || T.steps.noSay}
                    <span className="muted"> · {actionLabel(row.step.action)}</span>
                  </span>
                  <button
                    type="button"
                    className="btn btn-sm"
                    disabled={disabled}
                    onClick={() => toggle(row.key, true)}
                  >
                    {T.steps.edit}
                  </button>
                  <button
                    type="button"
                    className="btn btn-sm btn-danger"
                    disabled={disabled}
                    onClick={() => remove(row.key)}
                  >
                    {T.steps.remove}
                  </button>
                </div>
              )}
            </li>
          );
        })}
      </ol>
      <div className="screenrec-steps__foot">
        <button type="button" className="btn btn-sm" disabled={disabled} onClick={add}>
          {T.steps.add}
        </button>
        <span className="muted" title={T.steps.footerTip}>
          {T.steps.footer(steps.length, recordingSeconds(steps))}
        </span>
      </div>
    </section>
  );
}

function StepEditor({
  step,
  problem,
  disabled,
  first,
  last,
  onChange,
  onDone,
  onMove,
  onRemove,
}: {
  step: ScreenStep;
  problem: string | null;
  disabled: boolean;
  first: boolean;
  last: boolean;
  onChange: (step: ScreenStep) => void;
  onDone: () => void;
  onMove: (by: -1 | 1) => void;
  onRemove: () => void;
}) {
  const action = step.action;
  const setAction = (next: ScreenAction) => onChange({ ...step, action: next });
  const targetEditable =
    action.type === "click" ||
    action.type === "fill" ||
    ((action.type === "scroll" || action.type === "wait") && action.target !== undefined);
  const ring = typeof step.highlight === "object" ? step.highlight : undefined;

  return (
    <div className="screenrec-step__editor">
      <div className="screenrec-step__tools">
        <label className="field">
          <span className="field__label">{T.steps.action}</span>
          <select
            value={action.type}
            disabled={disabled}
            onChange={(event) => setAction(retyped(action, event.target.value as ScreenActionType))}
          >
            {SCREEN_ACTION_TYPES.map((type) => (
              <option key={type} value={type}>
                {T.actions[type]}
              </option>
            ))}
          </select>
        </label>
        <button
          type="button"
          className="btn btn-sm btn-primary"
          disabled={disabled || problem !== null}
          onClick={onDone}
        >
          {T.steps.done}
        </button>
        <button
          type="button"
          className="btn btn-sm"
          disabled={disabled || first}
          onClick={() => onMove(-1)}
        >
          {T.steps.up}
        </button>
        <button
          type="button"
          className="btn btn-sm"
          disabled={disabled || last}
          onClick={() => onMove(1)}
        >
          {T.steps.down}
        </button>
        <button
          type="button"
          className="btn btn-sm btn-danger"
          disabled={disabled}
          onClick={onRemove}
        >
          {T.steps.remove}
        </button>
      </div>
      <label className="field">
        <span className="field__label">{T.steps.say}</span>
        <textarea
          className="field__input"
          rows={2}
          value={step.say}
          disabled={disabled}
          onChange={(event) => onChange({ ...step, say: event.target.value })}
        />
      </label>
      {targetEditable && (
        <TargetEditor
          target={action.target}
          disabled={disabled}
          onChange={(target) => setAction({ ...action, target })}
        />
      )}
      {action.type === "fill" && (
        <label className="field">
          <span className="field__label">{T.steps.value}</span>
          <input
            className="field__input"
            value={action.value ?? ""}
            disabled={disabled}
            onChange={(event) => setAction({ ...action, value: event.target.value })}
          />
        </label>
      )}
      {action.type === "press" && (
        <label className="field">
          <span className="field__label">{T.steps.key}</span>
          <select
            value={action.key ?? ""}
            disabled={disabled}
            onChange={(event) => setAction({ ...action, key: event.target.value })}
          >
            {!(KEYS as readonly string[]).includes(action.key ?? "") && (
              <option value={action.key ?? ""}>{action.key ?? ""}</option>
            )}
            {KEYS.map((key) => (
              <option key={key} value={key}>
                {key}
              </option>
            ))}
          </select>
        </label>
      )}
      {action.type === "navigate" && (
        <label className="field">
          <span className="field__label">{T.steps.url}</span>
          <input
            className="field__input"
            value={action.url ?? ""}
            placeholder={T.steps.urlPlaceholder}
            disabled={disabled}
            onChange={(event) => setAction({ ...action, url: event.target.value })}
          />
        </label>
      )}
      {action.type === "scroll" && action.target === undefined && (
        <label className="field">
          <span className="field__label">{T.steps.scroll}</span>
          <select
            value={String(action.dy ?? DEFAULT_DY)}
            disabled={disabled}
            onChange={(event) => setAction({ ...action, dy: Number(event.target.value) })}
          >
            {!T.scrollAmounts.some((amount) => amount.dy === (action.dy ?? DEFAULT_DY)) && (
              <option value={String(action.dy)}>{action.dy}</option>
            )}
            {T.scrollAmounts.map((amount) => (
              <option key={amount.dy} value={String(amount.dy)}>
                {amount.label}
              </option>
            ))}
          </select>
        </label>
      )}
      {action.type === "wait" && action.target === undefined && (
        <label className="field">
          <span className="field__label">{T.steps.wait}</span>
          <select
            value={String(action.ms ?? DEFAULT_WAIT_MS)}
            disabled={disabled}
            onChange={(event) => setAction({ ...action, ms: Number(event.target.value) })}
          >
            {!WAIT_SECONDS.some((s) => s * 1000 === (action.ms ?? DEFAULT_WAIT_MS)) && (
              <option value={String(action.ms)}>{T.steps.seconds((action.ms ?? 0) / 1000)}</option>
            )}
            {WAIT_SECONDS.map((s) => (
              <option key={s} value={String(s * 1000)}>
                {T.steps.seconds(s)}
              </option>
            ))}
          </select>
        </label>
      )}
      {action.type === "none" && (
        <>
          <label className="screenrec-check">
            <input
              type="checkbox"
              checked={step.highlight !== undefined && step.highlight !== false}
              disabled={disabled}
              onChange={(event) =>
                onChange({ ...step, highlight: event.target.checked ? { role: "button" } : false })
              }
            />
            {T.steps.highlight}
          </label>
          {ring && (
            <TargetEditor
              target={ring}
              disabled={disabled}
              onChange={(target) => onChange({ ...step, highlight: target ?? { role: "button" } })}
            />
          )}
        </>
      )}
      {problem && (
        <div className="form-error" role="alert">
          {problem}
        </div>
      )}
    </div>
  );
}

/** The element a step acts on: a role and its visible name, or text seen on the page. */
function TargetEditor({
  target,
  disabled,
  onChange,
}: {
  target: ScreenTarget | undefined;
  disabled: boolean;
  onChange: (target: ScreenTarget) => void;
}) {
  const byText = !target?.name && target?.text !== undefined;
  const role = byText ? TEXT_ROLE : (target?.role ?? "button");
  const shown = byText ? (target?.text ?? "") : (target?.name ?? "");
  const known = role === TEXT_ROLE || (TARGET_ROLES as readonly string[]).includes(role);
  const keepNth = target?.nth !== undefined ? { nth: target.nth } : {};
  return (
    <div className="screenrec-target">
      <label className="field">
        <span className="field__label">{T.steps.role}</span>
        <select
          value={role}
          disabled={disabled}
          onChange={(event) => {
            const next = event.target.value;
            onChange(
              next === TEXT_ROLE
                ? { text: shown, ...keepNth }
                : { role: next, name: shown, ...keepNth },
            );
          }}
        >
          {!known && <option value={role}>{role}</option>}
          {TARGET_ROLES.map((entry) => (
            <option key={entry} value={entry}>
              {T.roles[entry]}
            </option>
          ))}
          <option value={TEXT_ROLE}>{T.steps.textRole}</option>
        </select>
      </label>
      <label className="field">
        <span className="field__label">{T.steps.name}</span>
        <input
          className="field__input"
          value={shown}
          disabled={disabled}
          onChange={(event) =>
            onChange(
              byText
                ? { text: event.target.value, ...keepNth }
                : { role, name: event.target.value, ...keepNth },
            )
          }
        />
      </label>
    </div>
  );
}
