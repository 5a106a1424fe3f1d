// Screen recording of web pages: the browser check, the address check, a channel's kept login,
// explore sessions (always rehearsal: the back end answers every page write itself) and the
// recording job.
import type {
  CheckedUrl,
  ExploreOpened,
  ExploreRequest,
  ExploreStepReply,
  LoginState,
  PageSnapshot,
  RecordResult,
  ScreenrecStatus,
} from "./commands.gen";
import { invoke } from "./invoke";

export type {
  CheckedUrl,
  ExploreOpened,
  ExploreRequest,
  ExploreStepReply,
  LoginState,
  PageSnapshot,
  RecordLayout,
  RecordResult,
  RecordingTimeline,
  RectF,
  ScreenrecStatus,
  TimelineStep,
} from "./commands.gen";

export const SCREEN_ACTION_TYPES = [
  "none",
  "click",
  "fill",
  "press",
  "scroll",
  "navigate",
  "wait",
] as const;
export type ScreenActionType = (typeof SCREEN_ACTION_TYPES)[number];

/** A page element: its accessibility role and name, or text seen on the page. */
export interface ScreenTarget {
  role?: string;
  name?: string;
  text?: string;
  /** Which of several matches, from 0. */
  nth?: number;
}

export interface ScreenAction {
  type: ScreenActionType;
  target?: ScreenTarget;
  value?: string;
  key?: string;
  dy?: number;
  url?: string;
  ms?: number;
}

/** One step of a recording: the narrator's line and what happens on the page meanwhile. */
export interface ScreenStep {
  id?: string;
  say: string;
  action: ScreenAction;
  /** true: ring the action's own target; a target: ring that element. */
  highlight?: boolean | ScreenTarget;
  durationMs?: number;
  padMs?: number;
}

export type ScreenLayout = "desktop" | "mobile";

export interface RecordRequest {
  profile: string;
  url: string;
  layout: ScreenLayout;
  mode: "rehearsal" | "real";
  /** The host the creator typed to allow a real recording. */
  confirmHost?: string;
  steps: readonly ScreenStep[];
  extraOrigins: readonly string[];
  /** Background colour behind the device frame. */
  bgFrom?: string;
}

/** Which browser records (nothing when none is installed) and whether ffmpeg is there. */
export function screenrecStatus(): Promise<ScreenrecStatus> {
  return invoke("screenrec_status");
}

/** The address normalised, its host and origin; refused or unreachable addresses reject. */
export function screenrecCheckUrl(url: string): Promise<CheckedUrl> {
  return invoke("screenrec_check_url", { url });
}

/** Opens a visible browser on the channel's profile for the creator to sign in. */
export async function screenrecLoginOpen(profile: string, url: string): Promise<void> {
  await invoke("screenrec_login_open", { profile, url });
}

/** Closes the login window and keeps the login of the profile. */
export async function screenrecLoginFinish(profile: string): Promise<void> {
  await invoke("screenrec_login_finish", { profile });
}

export function screenrecLoginState(profile: string): Promise<LoginState> {
  return invoke("screenrec_login_state", { profile });
}

/** Removes the kept login data of the profile. */
export async function screenrecProfileClear(profile: string): Promise<void> {
  await invoke("screenrec_profile_clear", { profile });
}

/** A headless rehearsal session on the start page, with the page's first snapshot. */
export function screenrecExploreOpen(request: ExploreRequest): Promise<ExploreOpened> {
  return invoke("screenrec_explore_open", { request });
}

/** Performs one step in the session; a step the page cannot do answers `ok` false. */
export function screenrecExploreAct(
  sessionId: string,
  step: ScreenStep,
): Promise<ExploreStepReply> {
  return invoke("screenrec_explore_act", { sessionId, step });
}

export function screenrecExploreSnapshot(sessionId: string): Promise<PageSnapshot> {
  return invoke("screenrec_explore_snapshot", { sessionId });
}

/** A picture of the session's page as an image source. */
export function screenrecExploreScreenshot(sessionId: string): Promise<string> {
  return invoke("screenrec_explore_screenshot", { sessionId });
}

export async function screenrecExploreClose(sessionId: string): Promise<void> {
  await invoke("screenrec_explore_close", { sessionId });
}

/** Records the steps into a video of the project, with progress on `jobId`. */
export function screenrecRecord(
  projectDir: string,
  request: RecordRequest,
  jobId: string,
): Promise<RecordResult> {
  return invoke("screenrec_record", { projectDir, request, jobId });
}
