// The account's picture: the signed-in account's own, read once per account, or its initials.
import { useEffect, useState } from "react";
import { rorovAvatar, type RorovAccountStatus } from "../../bridge/start";
import { th } from "../../i18n/th";
import { InitialsAvatar } from "../../ui/marks";
import { accountColors, accountInitials, accountLabel } from "../../lib/account/avatar";
import "./account.css";

const T = th.account;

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
