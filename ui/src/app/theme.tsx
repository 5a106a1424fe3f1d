// Light, dark or the system's choice. The document element carries the class `dark` while the
// page is dark; with `system` it follows the operating system's colour scheme as it changes.
import {
  createContext,
  type ReactNode,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
} from "react";

export type Theme = "light" | "dark" | "system";

export const THEMES: readonly Theme[] = ["light", "dark", "system"];

/** Local-storage key of the saved theme. */
export const THEME_KEY = "zorvik.pref.theme";
export const DEFAULT_THEME: Theme = "system";

const DARK_QUERY = "(prefers-color-scheme: dark)";

function isTheme(value: unknown): value is Theme {
  return typeof value === "string" && (THEMES as readonly string[]).includes(value);
}

/** The saved theme; unreadable storage or an unknown value gives the default. */
export function readSavedTheme(
  storage: Pick<Storage, "getItem"> | undefined = safeStorage(),
): Theme {
  try {
    const saved = storage?.getItem(THEME_KEY);
    return isTheme(saved) ? saved : DEFAULT_THEME;
  } catch {
    return DEFAULT_THEME;
  }
}

function safeStorage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

function systemPrefersDark(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(DARK_QUERY).matches
    : false;
}

export function isDark(theme: Theme, systemDark: boolean = systemPrefersDark()): boolean {
  return theme === "dark" || (theme === "system" && systemDark);
}

/** Sets or clears the `dark` class for `theme`. */
export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.classList.toggle("dark", isDark(theme));
}

/** Run before the first drawing, so a dark page never flashes light. */
export function applySavedTheme(): Theme {
  const theme = readSavedTheme();
  applyTheme(theme);
  return theme;
}

interface ThemeValue {
  theme: Theme;
  /** Whether the page is dark right now. */
  dark: boolean;
  setTheme(theme: Theme): void;
}

const ThemeContext = createContext<ThemeValue | null>(null);

export function ThemeProvider({ children }: { children?: ReactNode }) {
  const [theme, setThemeState] = useState<Theme>(() => readSavedTheme());
  const [systemDark, setSystemDark] = useState(systemPrefersDark);

  useEffect(() => {
    if (theme !== "system" || typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(DARK_QUERY);
    const follow = () => setSystemDark(query.matches);
    follow();
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, [theme]);

  useEffect(() => {
    document.documentElement.classList.toggle("dark", isDark(theme, systemDark));
  }, [theme, systemDark]);

  const setTheme = useCallback((next: Theme) => {
    setThemeState(next);
    try {
      safeStorage()?.setItem(THEME_KEY, next);
    } catch {
      // The choice still holds for this session.
    }
  }, []);

  const value = useMemo(
    () => ({ theme, dark: isDark(theme, systemDark), setTheme }),
    [theme, systemDark, setTheme],
  );
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error("useTheme must be used inside <ThemeProvider>");
  return value;
}
