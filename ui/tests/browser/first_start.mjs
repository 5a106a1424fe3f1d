// The guide and the sign-in welcome a fresh installation opens over the page, answered as a user
// who has been through them: tests that load the page on a new back end are about something else,
// and a welcome that comes late would cover whatever dialog the test has open. The guide's own
// test (onboarding.test.mjs) leaves them alone.
const KEY = "zorvik.pref.onboarding.v1";
const DONE = JSON.stringify({ v: 1, wizard: "done", coach: false, seen: [] });
const WELCOME_KEY = "zorvik.signin.welcomeSeen.v1";
// The usage question a fresh installation asks along the window's foot a few seconds in.
const USAGE_KEY = "zorvik.pref.zv.analytics.asked";

/** Marks the guide finished and the welcome seen in every page of `target` (a context or a page). */
export async function skipOnboarding(target) {
  await target.addInitScript(
    ([key, done, welcome]) => {
      if (localStorage.getItem(key) === null) localStorage.setItem(key, done);
      if (localStorage.getItem(welcome) === null) localStorage.setItem(welcome, "1");
    },
    [KEY, DONE, WELCOME_KEY],
  );
}

/**
 * Answers the usage question "no" in every page of `target`, as on an earlier start. A question
 * answered when it comes up (a locator handler, a click if it shows) is answered by a click at
 * whatever moment it came: that click closes the popover, menu or tooltip the test had open.
 */
export async function answerUsageQuestion(target) {
  await target.addInitScript((key) => localStorage.setItem(key, "no"), USAGE_KEY);
}
