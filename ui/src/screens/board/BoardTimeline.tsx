// The storyboard's timeline along the bottom (the scenes, b-roll, zooms, sounds and music of the
// clip), folded away when the creator says so (remembered per machine).
import { thBoard } from "../../i18n/thBoard";
import type { BrollEntry } from "../../lib/broll/layers";
import type { ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { Timeline } from "./Timeline";
import { timelineZooms } from "./ZoomSection";
import { timelineSounds } from "./SceneSounds";
import { musicTrackName } from "./Timeline";
import { setPref } from "./boardPrefs";
import { useBoardEdits } from "./useBoardEdits";

const T = thBoard.board;

export function BoardTimeline(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  plans: readonly ScenePlan[];
  slots: readonly BrollEntry[];
  selectedScene: string;
  onSelect(id: string): void;
  hidden: boolean;
  onHidden(hidden: boolean): void;
}) {
  const { project, channel, clip, plans, slots } = props;
  const edits = useBoardEdits(project.id, clip.id);
  return (
    <>
      {props.hidden ? (
        <button
          type="button"
          className="btn btn-sm sb-timeline-show"
          onClick={() => {
            props.onHidden(false);
            setPref("storyboard.timelineCollapsed", false);
          }}
        >
          {T.showTimeline}
        </button>
      ) : (
        <Timeline
          clip={clip}
          selectedScene={props.selectedScene}
          onSelect={props.onSelect}
          slots={slots}
          zooms={timelineZooms(clip.scenes ?? [], plans)}
          sounds={timelineSounds(clip, plans)}
          musicName={musicTrackName(channel, clip)}
          onSlotChange={edits.replaceSlot}
          onCollapse={() => {
            props.onHidden(true);
            setPref("storyboard.timelineCollapsed", true);
          }}
        />
      )}
    </>
  );
}
