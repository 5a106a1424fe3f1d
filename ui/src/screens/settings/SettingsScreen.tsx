// The settings: one scrolling page of sections (account and usage data, AI, speech to text,
// local sound folders, MCP, general). `?section=` scrolls to a section.
import { useEffect, useRef } from "react";
import { Link, useLocation, useSearchParams } from "react-router";
import { thSettings } from "../../i18n/thSettings";
import { useAccount } from "../../lib/account";
import { AccountPanel } from "../account/AccountPanel";
import { PageHeader } from "../../ui";
import { ReadinessPanel } from "../home/ReadinessPanel";
import { TrashRow } from "../manage/TrashRow";
import { UpdateCard } from "../update/UpdateCard";
import { LocalSoundFolders } from "../pickers/LocalSoundFolders";
import { AiSourceCard } from "./ai/AiSourceCard";
import {
  CrashRow,
  DiagnosticsRow,
  GraphicsRow,
  LanguageRow,
  PreviewFilesRow,
  ThemeRow,
  UsageDataRows,
  useMachineInfo,
} from "./GeneralRows";
import { OnboardingRestartRow } from "../onboarding/RestartRow";
import { FontsRow } from "./FontsRow";
import { McpRow } from "./McpRow";
import { scrollToSection, DEFAULT_SECTION } from "./scroll";
import { StorageRow } from "./StorageRow";
import { SttCard } from "./SttCard";
import "./settings.css";

const T = thSettings;

export function SettingsScreen() {
  const [params] = useSearchParams();
  const location = useLocation();
  const section = params.get("section");
  const machine = useMachineInfo();
  const account = useAccount();
  const email = account?.status?.signedIn ? account.status.email : null;

  const screen = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (section === null) return;
    const main = document.getElementById("main");
    if (!main) return;
    const target = section || DEFAULT_SECTION;
    scrollToSection(main, target);
    // Cards above the section grow as their data arrives: the section stays where it was put
    // until the user scrolls or types themselves.
    const content = screen.current;
    if (!content || typeof ResizeObserver === "undefined") return;
    const keep = new ResizeObserver(() => scrollToSection(main, target));
    keep.observe(content);
    const release = () => keep.disconnect();
    const inputs = ["wheel", "touchstart", "pointerdown", "keydown"] as const;
    for (const input of inputs)
      main.addEventListener(input, release, { once: true, passive: true });
    return () => {
      keep.disconnect();
      for (const input of inputs) main.removeEventListener(input, release);
    };
  }, [section, location.key, machine.asked]);

  return (
    <div className="screen settings-screen" ref={screen} data-section={section ?? undefined}>
      <PageHeader
        eyebrow={T.header.eyebrow}
        title={T.header.title}
        actions={
          email ? (
            <Link className="pill set-account-pill" to="/settings?section=acc">
              <span className="set-account-pill__letter" aria-hidden="true">
                {email.slice(0, 1).toUpperCase()}
              </span>
              {T.header.account(email)}
            </Link>
          ) : null
        }
      />
      <section id="set-acc" className="set-section" aria-label={T.sections.acc}>
        <h2 className="set-section__title">{T.sections.acc}</h2>
        <AccountPanel />
        <UsageDataRows />
      </section>
      <section id="set-ai" className="set-section" aria-label={T.sections.ai}>
        <ReadinessPanel />
        <AiSourceCard />
      </section>
      <SttCard />
      <section id="set-sfx" className="card set-section set-card" aria-label={T.sections.sfx}>
        <LocalSoundFolders />
      </section>
      <McpRow />
      <section id="set-gen" className="card set-section set-card" aria-label={T.sections.gen}>
        <h2>{T.sections.gen}</h2>
        <LanguageRow />
        <ThemeRow />
        <StorageRow />
        <PreviewFilesRow />
        <FontsRow />
        <TrashRow />
        <CrashRow />
        <DiagnosticsRow />
        <OnboardingRestartRow />
        {machine.asked ? <GraphicsRow info={machine.info} /> : null}
      </section>
      <UpdateCard />
    </div>
  );
}
