// The account chip of the side navigation (`side`) and of the narrow top bar (`bar`): a sign-in
// button while signed out, else the avatar and name with a menu (manage, sign out, and the
// test-server tag when custom endpoints are in use). Shown once a status exists.
import { Suspense, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate } from "react-router";
import { customEndpointsInUse } from "../../bridge/start";
import { th } from "../../i18n/th";
import { DropdownMenu, type MenuItem } from "../../ui/DropdownMenu";
import { StatusDot } from "../../ui/marks";
import { AccountAvatar } from "./AccountAvatar";
import { accountLabel } from "../../lib/account/avatar";
import { type AccountContextValue, useAccount } from "../../lib/account/context";
import "./account.css";

const SignOutConfirm = lazyChunk(() =>
  import("./SignInDialog").then((module) => ({ default: module.SignOutConfirm })),
);

const T = th.account;
export const ACCOUNT_SETTINGS_LINK = "/settings?section=acc";

/** The second line of the signed-out chip. */
export function signedOutLine(account: Pick<AccountContextValue, "expired" | "phase" | "status">) {
  if (account.expired) {
    return account.status?.error?.code === "rorov_device_signed_out"
      ? T.chipDeviceSignedOut
      : T.chipSessionExpired;
  }
  return account.phase.kind === "waiting" ? T.chipWaiting : T.chipWithGoogle;
}

export function AccountChip({ variant }: { variant: "side" | "bar" }) {
  const account = useAccount();
  const navigate = useNavigate();
  const [confirming, setConfirming] = useState(false);
  if (!account?.status) return null;
  const { status } = account;

  if (!status.signedIn) {
    const waiting = account.phase.kind === "waiting";
    return (
      <button
        type="button"
        className={`account-chip account-chip--${variant} is-signed-out`}
        onClick={account.openSignIn}
      >
        <span className="account-chip__text">
          <span className="account-chip__title">
            {account.expired ? T.chipSignInAgain : T.chipSignIn}
          </span>
          {variant === "side" ? (
            <span className="account-chip__line">{signedOutLine(account)}</span>
          ) : null}
        </span>
        {account.expired || waiting ? (
          <StatusDot tone={account.expired ? "amber" : "blue"} pulse={waiting} />
        ) : null}
      </button>
    );
  }

  const label = accountLabel(status);
  const items: MenuItem[] = [
    { id: "manage", label: T.manage, onSelect: () => navigate(ACCOUNT_SETTINGS_LINK) },
    { id: "sign-out", label: T.signOut, onSelect: () => setConfirming(true) },
  ];
  if (customEndpointsInUse(status.endpoints)) {
    items.push({ id: "test-server", label: T.testServer, disabled: true });
  }
  return (
    <>
      <DropdownMenu
        label={T.menuLabel}
        buttonClassName={`account-chip account-chip--${variant}`}
        align={variant === "bar" ? "end" : "start"}
        items={items}
        button={
          <>
            <AccountAvatar status={status} size={variant === "bar" ? 26 : 30} />
            {variant === "side" ? <span className="account-chip__title">{label}</span> : null}
          </>
        }
      />
      {confirming ? (
        <Suspense fallback={null}>
          <SignOutConfirm account={account} label={label} onDone={() => setConfirming(false)} />
        </Suspense>
      ) : null}
    </>
  );
}
