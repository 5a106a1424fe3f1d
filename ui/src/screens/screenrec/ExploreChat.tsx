// The chat that tells the AI what to show, with the rehearsal's status and latest screenshot.
import { thScreenrec } from "../../i18n/thScreenrec";
import type { ExploreState } from "./useScreenRec";

const T = thScreenrec;

export function ExploreChat({
  chat,
  busy,
  noBrowser,
}: {
  chat: ExploreState;
  busy: boolean;
  noBrowser: boolean;
}) {
  const { messages, status, screenshot } = chat;
  return (
    <div className="screenrec-chat">
      {messages.length > 0 && (
        <ul className="screenrec-chat__messages" aria-live="polite">
          {messages.map((message, index) => (
            <li key={index} className={`screenrec-chat__message is-${message.who}`}>
              <strong>{message.who === "me" ? T.chat.me : T.chat.ai}</strong>{" "}
              <span>{message.text}</span>
            </li>
          ))}
        </ul>
      )}
      <div className="screenrec-chat__compose">
        <textarea
          ref={chat.chatBox}
          className="field__input"
          aria-label={T.chat.label}
          rows={2}
          value={chat.chat}
          placeholder={T.chat.placeholder}
          disabled={busy}
          onChange={(event) => chat.setChat(event.target.value)}
          onKeyDown={chat.onChatKey}
        />
        {chat.exploring ? (
          <button type="button" className="btn" onClick={chat.stop}>
            {T.chat.stop}
          </button>
        ) : (
          <button
            type="button"
            className="btn btn-primary"
            disabled={busy || noBrowser}
            onClick={() => void chat.send()}
          >
            {T.chat.send}
          </button>
        )}
      </div>
      {status && (
        <div className="muted" role="status">
          {status}
        </div>
      )}
      {screenshot && (
        <figure className="screenrec-shot">
          <img src={screenshot} alt={T.explore.screenshot} />
          <figcaption className="muted">{T.explore.screenshot}</figcaption>
        </figure>
      )}
    </div>
  );
}
