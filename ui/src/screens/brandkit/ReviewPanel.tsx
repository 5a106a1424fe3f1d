// The review of a reading: the colours, logos, fonts and rules found, each ticked or not and
// editable, before anything is written to the kit.
import { useState } from "react";
import type { Review, ReviewItem, ReviewRules, ReviewWord } from "../../lib/brandkit/assembly";
import type { Extraction } from "../../lib/brandkit/extraction";
import {
  BRAND_COLOR_ROLES,
  normalizeHex,
  type BrandColorRole,
  type BrandCorners,
} from "../../lib/brandkit/kit";
import { fontDisplayName, type NamedBrandFont } from "../../lib/brandkit/check";
import { thBrand } from "../../i18n/thBrand";
import { brandRulesRequest } from "../../lib/brandkit/rules";
import { Button, Pill, type MarkTone } from "../../ui";
import { AiCostLine } from "../shared/AiCostLine";
import { requestEstimate } from "../shared/cost";

const T = thBrand.panel.review;
const P = thBrand.panel;
const CORNERS: readonly BrandCorners[] = ["sharp", "soft", "rounded"];

const pct = (n: number) => Math.round(n * 100);
const confidenceTone = (c: number): MarkTone => (c >= 0.85 ? "green" : c >= 0.6 ? "blue" : "amber");

/** A hex field that takes 3 or 6 digits (with or without "#") on leaving, else shows the old one. */
function HexField(props: { value: string; label: string; onChange: (hex: string) => void }) {
  const [text, setText] = useState(props.value);
  const [shown, setShown] = useState(props.value);
  if (shown !== props.value) {
    setShown(props.value);
    setText(props.value);
  }
  return (
    <input
      className="field__input bk-hex"
      aria-label={props.label}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        const hex = normalizeHex(text);
        if (hex === "") setText(props.value);
        else if (hex !== props.value) props.onChange(hex);
        else setText(hex);
      }}
    />
  );
}

export { HexField };

function RuleGroup(props: {
  label: string;
  items: ReviewItem[];
  onChange: (items: ReviewItem[]) => void;
}) {
  if (props.items.length === 0) return null;
  const set = (i: number, change: Partial<ReviewItem>) =>
    props.onChange(props.items.map((item, k) => (k === i ? { ...item, ...change } : item)));
  return (
    <fieldset className="bk-rules">
      <legend>{props.label}</legend>
      {props.items.map((item, i) => (
        <div key={i} className="bk-rule" title={item.quote ? `“${item.quote}”` : undefined}>
          <input
            type="checkbox"
            aria-label={T.useRule(item.text)}
            checked={item.on}
            onChange={(e) => set(i, { on: e.target.checked })}
          />
          <input
            className="field__input"
            aria-label={T.ruleText(item.text)}
            defaultValue={item.text}
            onBlur={(e) => e.target.value !== item.text && set(i, { text: e.target.value })}
          />
          <Pill tone={item.found ? "green" : "amber"}>{item.found ? T.found : T.guessed}</Pill>
        </div>
      ))}
    </fieldset>
  );
}

function Words(props: { label: string; words: ReviewWord[]; onChange: (w: ReviewWord[]) => void }) {
  if (props.words.length === 0) return null;
  return (
    <p className="bk-words">
      {props.label}{" "}
      {props.words.map((w, i) => (
        <button
          key={w.word}
          type="button"
          className={w.on ? "bk-word" : "bk-word bk-word--off"}
          aria-pressed={w.on}
          onClick={() =>
            props.onChange(props.words.map((x, k) => (k === i ? { ...x, on: !x.on } : x)))
          }
        >
          {w.word}
        </button>
      ))}
    </p>
  );
}

export function ReviewPanel(props: {
  review: Review;
  extraction: Extraction;
  onReview: (review: Review) => void;
  brandFonts: readonly NamedBrandFont[];
  aiBusy: boolean;
  aiError: string;
  onAskAi: () => void;
  captionFont: boolean;
  onCaptionFont: (on: boolean) => void;
  confirming: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const { review, extraction } = props;
  const set = (change: Partial<Review>) => props.onReview({ ...review, ...change });
  const setRules = (change: Partial<ReviewRules>) =>
    review.rules && set({ rules: { ...review.rules, ...change } });
  const rules = review.rules;
  const anyChosen =
    review.colors.some((c) => c.on) ||
    review.fonts.some((f) => f.on) ||
    review.logo !== null ||
    rules !== null;
  const logos = extraction.logos ?? [];

  return (
    <section className="bk-review" aria-label={T.title}>
      <h4>{T.title}</h4>
      <p title={`${T.filesTip}: ${extraction.analysed.join(" · ") || T.none}`}>
        {extraction.website ? T.fromWeb(extraction.website) : ""}
        {T.summary(extraction.analysed.length)}
      </p>
      {extraction.notes.map((note) => (
        <p key={note} className="bk-note" role="note">
          {note}
        </p>
      ))}

      <h5 title={T.colorsTip}>{T.colors}</h5>
      {review.colors.length === 0 ? (
        <p className="muted">{T.noColors}</p>
      ) : (
        <ul className="bk-colors">
          {review.colors.map((c, i) => {
            const patch = (change: Partial<typeof c>) =>
              set({ colors: review.colors.map((x, k) => (k === i ? { ...x, ...change } : x)) });
            return (
              <li key={i} title={`${T.evidence(c.hex)}: ${c.evidence.join(" · ")}`}>
                <input
                  type="checkbox"
                  aria-label={T.useColor(c.hex)}
                  checked={c.on}
                  onChange={(e) => patch({ on: e.target.checked })}
                />
                <span className="bk-swatch" style={{ background: c.hex }} aria-hidden="true" />
                <HexField value={c.hex} label={T.hex(c.hex)} onChange={(hex) => patch({ hex })} />
                <select
                  aria-label={T.role(c.hex)}
                  value={c.role}
                  onChange={(e) => patch({ role: e.target.value as BrandColorRole })}
                >
                  {BRAND_COLOR_ROLES.map((r) => (
                    <option key={r} value={r}>
                      {P.roles[r]}
                    </option>
                  ))}
                </select>
                <Pill tone={confidenceTone(c.confidence)}>{T.confidence(pct(c.confidence))}</Pill>
                {c.name && <span>{c.name}</span>}
              </li>
            );
          })}
        </ul>
      )}

      {logos.length > 0 && (
        <fieldset className="bk-logos">
          <legend title={T.logosTip}>{T.logos}</legend>
          {logos.map((logo) => (
            <label key={logo.id} className={logo.transparent ? "bk-logo bk-checker" : "bk-logo"}>
              <input
                type="radio"
                name="bk-logo"
                checked={review.logo === logo.id}
                onChange={() => set({ logo: logo.id })}
              />
              <img src={logo.preview} alt={logo.label} />
              <span>{logo.label}</span>
            </label>
          ))}
          <label className="bk-logo">
            <input
              type="radio"
              name="bk-logo"
              checked={review.logo === null}
              onChange={() => set({ logo: null })}
            />
            <span>{T.noLogo}</span> <span className="muted">{T.keepLogo}</span>
          </label>
        </fieldset>
      )}

      <h5 title={T.fontsTip}>{T.fonts}</h5>
      {review.fonts.length === 0 ? (
        <p className="muted">{T.noFonts}</p>
      ) : (
        <ul className="bk-fonts">
          {review.fonts.map((f, i) => {
            const patch = (change: Partial<typeof f>) =>
              set({ fonts: review.fonts.map((x, k) => (k === i ? { ...x, ...change } : x)) });
            const shown = f.match.font.startsWith("brand:")
              ? f.named
              : fontDisplayName(f.match.font, props.brandFonts);
            return (
              <li key={i} title={f.match.reason}>
                <input
                  type="checkbox"
                  aria-label={T.useFont(f.named)}
                  checked={f.on}
                  onChange={(e) => patch({ on: e.target.checked })}
                />
                <span>{`“${f.named}” → ${shown} ${f.match.weight}`}</span>
                <Pill tone={f.match.kind === "exact" ? "green" : "amber"}>
                  {f.match.kind === "exact" ? T.inApp : T.close(pct(f.match.confidence))}
                </Pill>
                <select
                  aria-label={T.fontAs(f.named)}
                  value={f.as}
                  onChange={(e) => patch({ as: e.target.value as "heading" | "body" })}
                >
                  <option value="heading">{T.heading}</option>
                  <option value="body">{T.body}</option>
                </select>
              </li>
            );
          })}
        </ul>
      )}

      <h5 title={T.rulesTip}>{T.rules}</h5>
      {rules ? (
        <>
          <RuleGroup label={T.tone} items={rules.tone} onChange={(tone) => setRules({ tone })} />
          <RuleGroup label={T.do} items={rules.do} onChange={(d) => setRules({ do: d })} />
          <RuleGroup label={T.dont} items={rules.dont} onChange={(dont) => setRules({ dont })} />
          {rules.tagline && (
            <RuleGroup
              label={T.tagline}
              items={[rules.tagline]}
              onChange={([tagline]) => setRules({ tagline: tagline ?? null })}
            />
          )}
          <Words
            label={T.styleWords}
            words={rules.style}
            onChange={(style) => setRules({ style })}
          />
          <Words
            label={T.moodWords}
            words={rules.brollMood}
            onChange={(brollMood) => setRules({ brollMood })}
          />
          <label className="field">
            <span>{T.corners}</span>
            <select
              value={rules.corners ?? "soft"}
              onChange={(e) => setRules({ corners: e.target.value as BrandCorners })}
            >
              {CORNERS.map((c) => (
                <option key={c} value={c}>
                  {P.corners[c]}
                </option>
              ))}
            </select>
          </label>
          {rules.logoClearSpace !== null && (
            <Pill tone="blue">{T.clearSpace(pct(rules.logoClearSpace))}</Pill>
          )}
        </>
      ) : extraction.text.trim() !== "" ? (
        <>
          <Button size="sm" title={T.askAiTip} disabled={props.aiBusy} onClick={props.onAskAi}>
            {props.aiBusy ? T.askingAi : T.askAi}
          </Button>
          <AiCostLine
            costKey={extraction.text}
            price={(models) =>
              requestEstimate(models, brandRulesRequest(extraction.text), "brand-rules@1", 900)
            }
          />
          {props.aiError && (
            <p className="bk-error" role="alert">
              {props.aiError}
            </p>
          )}
        </>
      ) : (
        <p className="muted" title={T.noTextTip}>
          {T.noText}
        </p>
      )}

      <footer className="bk-review__footer">
        <label className="switch">
          <input
            type="checkbox"
            checked={props.captionFont}
            onChange={(e) => props.onCaptionFont(e.target.checked)}
          />{" "}
          {T.captionFont}
        </label>
        <Button size="sm" variant="ghost" onClick={props.onCancel}>
          {T.cancel}
        </Button>
        <Button
          size="sm"
          variant="primary"
          disabled={props.confirming || !anyChosen}
          onClick={props.onConfirm}
        >
          {props.confirming ? T.saving : T.confirm}
        </Button>
      </footer>
    </section>
  );
}
