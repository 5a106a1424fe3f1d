// What YouTube asks for a Short: title, description, who can see it, whether it is made for
// children, the altered-content label and whether subscribers are told.
import { thPublish as T } from "../../i18n/thPublish";
import type { PublishState } from "./usePublishDialog";

export function YoutubeFields({ state }: { state: PublishState }) {
  const { youtube, setYoutube } = state;
  const { title, description, kids } = youtube;
  return (
    <>
      <label className="field">
        <span className="field__label">{T.ytTitle}</span>
        <input
          className="field__input"
          value={title}
          onChange={(event) => setYoutube({ title: event.target.value })}
        />
        <span className="muted">{T.ytTitleCount([...title].length)}</span>
      </label>
      <label className="field">
        <span className="field__label">{T.ytDescription}</span>
        <textarea
          className="field__input"
          rows={5}
          value={description}
          onChange={(event) => setYoutube({ description: event.target.value })}
        />
        <span className="muted">
          {T.ytDescriptionCount(new TextEncoder().encode(description).length)}
        </span>
        <span className="muted">{T.ytDescriptionNote}</span>
      </label>
      <label className="field">
        <span className="field__label">{T.whoCanSee}</span>
        <select
          className="field__input"
          aria-label={T.whoCanSee}
          value={youtube.privacy}
          onChange={(event) => setYoutube({ privacy: event.target.value })}
        >
          {["public", "unlisted", "private"].map((option) => (
            <option key={option} value={option}>
              {T.privacy[option]}
            </option>
          ))}
        </select>
      </label>
      <fieldset>
        <legend>{T.madeForKids}</legend>
        <label>
          <input
            type="radio"
            name="made-for-kids"
            checked={kids === false}
            onChange={() => setYoutube({ kids: false })}
          />
          {T.notForKids}
        </label>
        <label>
          <input
            type="radio"
            name="made-for-kids"
            checked={kids === true}
            onChange={() => setYoutube({ kids: true })}
          />
          {T.forKids}
        </label>
      </fieldset>
      <label>
        <input
          type="checkbox"
          checked={youtube.synthetic}
          onChange={(event) => setYoutube({ synthetic: event.target.checked })}
        />
        {T.synthetic}
      </label>
      <label>
        <input
          type="checkbox"
          checked={youtube.notify}
          onChange={(event) => setYoutube({ notify: event.target.checked })}
        />
        {T.notify}
      </label>
    </>
  );
}
