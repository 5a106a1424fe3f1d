// The settings route until the real settings land: the Rorov account card and the theme.
import { useSearchParams } from "react-router";
import { THEMES, useTheme } from "../app/theme";
import { NAV } from "../app/vocabulary";
import { AccountPanel } from "../lib/account/AccountPanel";
import { PageHeader, ToggleChip } from "../ui";
import { PlaceholderNote } from "./PlaceholderNote";

export const SETTINGS_TEXTS = { theme: "ธีม" } as const;

export function SettingsScreen() {
  const [params] = useSearchParams();
  const { theme, setTheme } = useTheme();
  return (
    <div className="screen settings-screen" data-section={params.get("section") ?? undefined}>
      <PageHeader title={NAV.labels.settings} />
      <PlaceholderNote />
      <AccountPanel />
      <div className="field" role="group" aria-label={SETTINGS_TEXTS.theme}>
        <span className="field__label">{SETTINGS_TEXTS.theme}</span>
        <div className="chips">
          {THEMES.map((t) => (
            <ToggleChip key={t} pressed={t === theme} onClick={() => setTheme(t)}>
              {NAV.themes[t]}
            </ToggleChip>
          ))}
        </div>
      </div>
    </div>
  );
}
