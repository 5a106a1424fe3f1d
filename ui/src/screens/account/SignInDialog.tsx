// The welcome and sign-in dialog (loaded on demand): the Google button, the test sign-in of a
// staging server, the wait for the browser, and a short "signed in" view after a sign-in made
// here. A user already signed in when it opens never sees it.
import { type FormEvent, useEffect, useRef, useState } from "react";
import { openInSystemBrowser } from "../../bridge";
import { th } from "../../i18n/th";
import { thAccount } from "../../i18n/thAccount";
import { Button, OverlayPanel } from "../../ui";
import { AccountAvatar } from "./AccountAvatar";
import { type AccountContextValue, type DialogForm, useAccount } from "../../lib/account/context";

const T = thAccount.dialog;
export const DONE_CLOSE_MS = 1600;

export interface SignInDialogProps {
  form: DialogForm;
  onClose: () => void;
  onSkip: () => void;
}

export default function SignInDialog({ form, onClose, onSkip }: SignInDialogProps) {
  const account = useAccount();
  const startedHere = useRef(false);
  const [done, setDone] = useState(false);
  const [email, setEmail] = useState("");
  const signedIn = account?.status?.signedIn === true;

  // Already signed in on opening: nothing to do here.
  const signedInOnOpen = useRef(signedIn);
  useEffect(() => {
    if (signedInOnOpen.current) onClose();
  }, [onClose]);

  useEffect(() => {
    if (!signedIn || !startedHere.current) return;
    setDone(true);
    const timer = setTimeout(onClose, DONE_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [signedIn, onClose]);

  if (!account || signedInOnOpen.current) return null;
  const { status, phase } = account;

  const title = done ? T.doneTitle : form === "welcome" ? T.welcomeTitle : T.signInTitle;

  if (done && status) {
    const name = status.name?.trim();
    return (
      <OverlayPanel open variant="modal" width={440} title={title} onClose={onClose}>
        <div className="sign-in__done">
          <AccountAvatar status={status} size={64} />
          <p>{name ? T.welcomeName(name) : T.welcome}</p>
          <p className="muted">{status.email?.trim() || th.account.accountFallback}</p>
        </div>
      </OverlayPanel>
    );
  }

  const start = () => {
    startedHere.current = true;
    void account.signIn();
  };
  const devSignIn = (event: FormEvent) => {
    event.preventDefault();
    startedHere.current = true;
    void account.devSignIn(email);
  };

  if (phase.kind === "waiting") {
    return (
      <OverlayPanel open variant="modal" width={440} title={title} onClose={onClose}>
        <h3>{phase.opened ? T.continueInBrowser : T.openSignInPage}</h3>
        {phase.opened ? <p>{T.openedText}</p> : null}
        {phase.note ? <p className="muted">{phase.note}</p> : null}
        <div className="sign-in__actions">
          <Button variant="primary" onClick={() => void openInSystemBrowser(phase.url)}>
            {phase.opened ? T.openAgain : T.openSignInPage}
          </Button>
          <Button variant="ghost" onClick={() => account.cancel()}>
            {T.cancel}
          </Button>
        </div>
        <p className="muted sign-in__fine">{T.finePrint}</p>
      </OverlayPanel>
    );
  }

  const starting = phase.kind === "starting";
  const expiredNote =
    status?.error?.code === "rorov_device_signed_out" && status.error.message.trim()
      ? status.error.message
      : T.expiredNote;
  return (
    <OverlayPanel open variant="modal" width={440} title={title} onClose={onClose}>
      <div className="sign-in__start">
        <span className="brand__name">{th.app.name}</span>
        <p>{T.pitch}</p>
        {account.expired ? <p className="muted">{expiredNote}</p> : null}
        <Button variant="primary" onClick={start} disabled={starting}>
          {starting
            ? status && status.device !== "ready"
              ? T.preparingDevice
              : T.openingBrowser
            : T.google}
        </Button>
        {account.error ? (
          <p role="alert" className="sign-in__error">
            {account.error}
          </p>
        ) : null}
        {status?.devLogin ? (
          <form className="sign-in__dev" onSubmit={devSignIn}>
            <label className="field">
              <span className="field__label">{T.devEmail}</span>
              <input
                className="field__input"
                type="email"
                value={email}
                onChange={(event) => setEmail(event.target.value)}
              />
            </label>
            <Button type="submit" disabled={email.trim() === ""}>
              {T.devSignIn}
            </Button>
          </form>
        ) : null}
        <Button variant="ghost" onClick={onSkip}>
          {form === "welcome" ? T.skipWelcome : T.skipLater}
        </Button>
      </div>
    </OverlayPanel>
  );
}

/** Asks before signing out on this machine. */
export function SignOutConfirm({
  account,
  label,
  onDone,
}: {
  account: AccountContextValue;
  label: string;
  onDone: () => void;
}) {
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    setBusy(true);
    await account.signOut();
    setBusy(false);
    onDone();
  };
  return (
    <OverlayPanel
      open
      variant="modal"
      width={440}
      title={th.account.signOut}
      onClose={() => !busy && onDone()}
      footer={
        <>
          <Button variant="ghost" onClick={onDone} disabled={busy}>
            {T.cancel}
          </Button>
          <Button variant="danger" onClick={() => void confirm()} disabled={busy}>
            {busy ? T.signingOut : th.account.signOut}
          </Button>
        </>
      }
    >
      <p>{T.signOutAsk(label)}</p>
    </OverlayPanel>
  );
}
