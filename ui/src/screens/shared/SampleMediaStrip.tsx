// The strip over the sample project's pages (inside the app): while the sample's own files are
// fetched it shows how far the download is, after a failure a way to try again, and nothing at
// all once every file is in place.
import { useEffect, useSyncExternalStore } from "react";
import { thFootage } from "../../i18n/thFootage";
import type { Project } from "../../lib/project/types";
import { useProjectStore } from "../../store";
import type { ProjectStore } from "../../store/core";
import { builtManifest, SampleDownloads, sampleDeps } from "./sampleMedia";
import { type SampleEdit, useSampleEdits } from "./useSampleEdits";
import "./status.css";

const T = thFootage.sample;

// One runner per store for the page's life, so moving between the sample's steps never starts a
// second download of the same files.
const runners = new WeakMap<ProjectStore, SampleDownloads>();

function runnerOf(store: ProjectStore, update: SampleEdit): SampleDownloads {
  let runner = runners.get(store);
  if (!runner) {
    runner = new SampleDownloads(sampleDeps(store, update), builtManifest());
    runners.set(store, runner);
  }
  return runner;
}

export function SampleMediaStrip({ project }: { project: Project }) {
  const runner = runnerOf(useProjectStore(), useSampleEdits());
  const state = useSyncExternalStore(runner.subscribe, () => runner.state(project.id));

  useEffect(() => {
    runner.ensure(project);
  }, [runner, project]);

  if (state.status === "running") {
    return (
      <div className="sample-strip" role="status" aria-live="polite">
        <span>{T.loading}</span>
        <div className="job-row__track sample-strip__track">
          <div className="job-row__bar" style={{ width: `${Math.max(3, state.pct)}%` }} />
        </div>
        <span>{T.pct(state.pct)}</span>
      </div>
    );
  }
  if (state.status === "failed") {
    return (
      <div className="sample-strip sample-strip--failed" role="alert">
        <span>{T.failed}</span>
        <button type="button" className="btn btn-sm" onClick={() => runner.retry(project.id)}>
          {T.retry}
        </button>
      </div>
    );
  }
  return null;
}

// The page's routes load the strip on its own.
export default SampleMediaStrip;
