// The navigation's help menu "ช่วยเหลือ": the chat with the team, the manual and the running
// version.
import { LifeBuoy } from "lucide-react";
import { useEffect, useState } from "react";
import { appVersion } from "../../bridge";
import { thHelp } from "../../i18n/thHelp";
import { currentScreen, track } from "../../lib/analytics";
import { openChat, openHelp } from "../../lib/help/open";
import { helpPageUrl } from "../../lib/help/site";
import { DropdownMenu, type MenuItem } from "../../ui/DropdownMenu";

const T = thHelp.menu;

export function HelpMenu() {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void appVersion().then((read) => live && setVersion(read));
    return () => {
      live = false;
    };
  }, []);
  const items: MenuItem[] = [
    {
      id: "chat",
      label: T.chat,
      onSelect: () => {
        track("chat_open", { screen: currentScreen() });
        void openChat();
      },
    },
    {
      id: "manual",
      label: T.manual,
      onSelect: () => {
        track("help_open", { place: "menu", screen: currentScreen() });
        void openHelp(helpPageUrl());
      },
    },
  ];
  if (version) items.push({ id: "version", label: T.version(version), disabled: true });
  return (
    <DropdownMenu
      label={T.title}
      buttonClassName="nav-link help-menu"
      button={
        <>
          <LifeBuoy size={18} aria-hidden="true" />
          {T.title}
        </>
      }
      items={items}
    />
  );
}
