// The publishing side's edits: of the project, a post recorded when its upload starts and a post
// moved as its upload or a statistics refresh reports; of the channel, its connected accounts and
// the summary of its posted clips. None of them is an undo step: they follow what happened on
// the platform, or what the owner set for the channel, not what the creator edited in a project.
import type { SocialAccount } from "../../bridge/social";
import {
  withPerformance,
  withPerformanceCleared,
  withPerformanceOn,
} from "../../flow/channelEdits";
import type { Performance } from "../../lib/social/performanceBlock";
import {
  addPost,
  changePost,
  type PostRecord,
  withConnection,
  withoutConnection,
} from "../../lib/social/posts";
import { useStore } from "../../store";

export interface PublishEdits {
  addPost(projectId: string, clipId: string, post: PostRecord): void;
  /** The post replaced by what its job or the refresh reports, on the project as it is now. */
  movePost(projectId: string, clipId: string, postId: string, post: PostRecord): void;
  /** The account connected to the channel, replacing one of the same id. */
  addAccount(channelId: string, account: SocialAccount): void;
  removeAccount(channelId: string, accountId: string): void;
  /** The channel's summary as a refresh rebuilt it. */
  setPerformance(channelId: string, performance: Performance): void;
  /** Whether the AI may read the channel's summary. */
  setPerformanceOn(channelId: string, enabled: boolean): void;
  clearPerformance(channelId: string): void;
}

export function usePublishEdits(): PublishEdits {
  const { updateProject, updateChannel } = useStore();
  return {
    addPost: (projectId, clipId, post) =>
      updateProject(projectId, (p) => addPost(p, clipId, post), { history: false }),
    movePost: (projectId, clipId, postId, post) =>
      updateProject(projectId, (p) => changePost(p, clipId, postId, () => post), {
        history: false,
      }),
    addAccount: (id, account) => updateChannel(id, (c) => withConnection(c, account)),
    removeAccount: (id, accountId) => updateChannel(id, (c) => withoutConnection(c, accountId)),
    setPerformance: (id, performance) => updateChannel(id, (c) => withPerformance(c, performance)),
    setPerformanceOn: (id, enabled) => updateChannel(id, (c) => withPerformanceOn(c, enabled)),
    clearPerformance: (id) => updateChannel(id, (c) => withPerformanceCleared(c, Date.now())),
  };
}
