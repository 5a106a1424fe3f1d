// The guide a fresh installation opens over the page, answered as a user who has been through
// it: tests that load the page on a new back end are about something else. The guide's own test
// (onboarding.test.mjs) leaves it alone.
const KEY = "zorvik.pref.onboarding.v1";
const DONE = JSON.stringify({ v: 1, wizard: "done", coach: false, seen: [] });

/** Marks the guide finished in every page of `target` (a context or a page) before it loads. */
export async function skipOnboarding(target) {
  await target.addInitScript(
    ([key, done]) => {
      if (localStorage.getItem(key) === null) localStorage.setItem(key, done);
    },
    [KEY, DONE],
  );
}
