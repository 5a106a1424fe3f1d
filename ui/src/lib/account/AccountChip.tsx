// The account chip of the side navigation (`side`) and of the narrow top bar (`bar`): a sign-in
// button while signed out, else the avatar and name with a menu (manage, sign out, and the
// test-server tag when custom endpoints are in use). Shown once a status exists.
import { lazy, Suspense, useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { customEndpointsInUse, rorovAvatar, type RorovAccountStatus } from "../../bridge";
import { th } from "../../i18n/th";
import { DropdownMenu, InitialsAvatar, type MenuItem, StatusDot } from "../../ui";
import { type AccountContextValue, useAccount } from "./AccountProvider";
import { accountColors, accountInitials, accountLabel } from "./avatar";
import "./account.css";

const SignOutConfirm = lazy(() =>
  import("./SignInDialog").then((module) => ({ default: module.SignOutConfirm })),
);

const T = th.account;
export const ACCOUNT_SETTINGS_LINK = "/settings?section=acc";

/** The picture of a signed-in account with one, read once per account. */
export function useAccountAvatar(status: RorovAccountStatus | null): string | null {
  const key = status?.signedIn && status.hasPicture ? (status.account ?? status.email ?? "") : null;
  const [picture, setPicture] = useState<{ key: string; url: string | null } | null>(null);
  useEffect(() => {
    if (key === null) return;
    let live = true;
    rorovAvatar().then(
      (url) => live && setPicture({ key, url }),
      () => live && setPicture({ key, url: null }),
    );
    return () => {
      live = false;
    };
  }, [key]);
  return key !== null && picture?.key === key ? picture.url : null;
}

export function AccountAvatar({
  status,
  size = 30,
}: {
  status: RorovAccountStatus;
  size?: number;
}) {
  const picture = useAccountAvatar(status);
  const label = accountLabel(status);
  if (picture) {
    return (
      <img
        className="account-avatar"
        src={picture}
        width={size}
        height={size}
        alt={T.avatarLabel(label)}
      />
    );
  }
  return (
    <InitialsAvatar initials={accountInitials(status)} colors={accountColors(status)} size={size} />
  );
}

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
