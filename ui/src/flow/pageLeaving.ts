// Whether the page is being left (a reload, the window closing). The back end goes on with the
// jobs the page started and the next page takes them up, so a call that fails as the page goes
// says nothing of its job: the project keeps the job's marks for that page to find.
let leaving = false;

if (typeof window !== "undefined") {
  const leave = () => {
    leaving = true;
  };
  window.addEventListener("beforeunload", leave);
  window.addEventListener("pagehide", leave);
  // Back from the browser's page cache: the page runs again.
  window.addEventListener("pageshow", () => {
    leaving = false;
  });
}

export const pageLeaving = (): boolean => leaving;
