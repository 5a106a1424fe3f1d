// What TikTok asks for: caption, who can see the post, what others may do with it, the
// commercial-content disclosure and the AI label.
import { thPublish as T } from "../../i18n/thPublish";
import type { PublishState } from "./usePublishDialog";

export function TiktokFields({ state }: { state: PublishState }) {
  const { tiktok, setTiktok, creator, rules } = state;
  const { caption, privacy, allow, disclose, yourBrand, branded } = tiktok;
  const privacyOptions = creator?.privacyOptions ?? [];
  return (
    <>
      <label className="field">
        <span className="field__label">{T.caption}</span>
        <textarea
          className="field__input"
          rows={4}
          value={caption}
          onChange={(event) => setTiktok({ caption: event.target.value })}
        />
        <span className={caption.length > 2200 ? "publish-dialog__over" : "muted"}>
          {T.captionCount(caption.length)}
        </span>
      </label>
      <label className="field">
        <span className="field__label">{T.whoCanSee}</span>
        <select
          className="field__input"
          aria-label={T.whoCanSee}
          value={privacy}
          onChange={(event) => setTiktok({ privacy: event.target.value })}
        >
          <option value="" disabled>
            {T.noPrivacyPlaceholder}
          </option>
          {privacyOptions.map((option) => {
            const off = option === "SELF_ONLY" && rules.selfOnlyDisabled;
            return (
              <option
                key={option}
                value={option}
                disabled={off}
                title={off ? T.selfOnlyBrandedTitle : undefined}
              >
                {off ? T.selfOnlyBranded : (T.privacy[option] ?? option)}
              </option>
            );
          })}
        </select>
      </label>
      <fieldset>
        <legend>{T.others}</legend>
        {(
          [
            ["comment", T.allowComment, creator?.commentDisabled],
            ["duet", T.allowDuet, creator?.duetDisabled],
            ["stitch", T.allowStitch, creator?.stitchDisabled],
          ] as const
        ).map(([key, label, off]) => (
          <label key={key} title={off ? T.offTitles[key] : undefined}>
            <input
              type="checkbox"
              disabled={Boolean(off)}
              checked={allow[key] && !off}
              onChange={(event) => setTiktok({ allow: { ...allow, [key]: event.target.checked } })}
            />
            {label}
            {off ? T.offInTiktok : ""}
          </label>
        ))}
      </fieldset>
      <fieldset>
        <label>
          <input
            type="checkbox"
            checked={disclose}
            onChange={(event) => setTiktok({ disclose: event.target.checked })}
          />
          {T.disclose}
        </label>
        <p className="muted">{T.discloseNote}</p>
        {disclose ? (
          <>
            <label>
              <input
                type="checkbox"
                checked={yourBrand}
                onChange={(event) => setTiktok({ yourBrand: event.target.checked })}
              />
              {T.yourBrand}
            </label>
            <label>
              <input
                type="checkbox"
                checked={branded}
                disabled={rules.brandedDisabled}
                onChange={(event) => setTiktok({ branded: event.target.checked })}
              />
              {T.brandedContent}
            </label>
            {rules.brandedDisabled ? <p className="muted">{T.brandedWhilePrivate}</p> : null}
            {branded ? (
              <p className="muted">{T.paidLabel}</p>
            ) : yourBrand ? (
              <p className="muted">{T.promoLabel}</p>
            ) : null}
          </>
        ) : null}
      </fieldset>
      <label>
        <input
          type="checkbox"
          checked={tiktok.aiLabel}
          onChange={(event) => setTiktok({ aiLabel: event.target.checked })}
        />
        {T.aiLabel}
      </label>
      <p className="muted">{T.tiktokNote}</p>
    </>
  );
}
