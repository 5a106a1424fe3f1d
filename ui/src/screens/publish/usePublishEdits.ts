// The publishing side's edits of the project: a post recorded when its upload starts, and a post
// moved as its upload or a statistics refresh reports. None of them is an undo step: they follow
// what happened on the platform, not what the creator edited.
import { addPost, changePost, type PostRecord } from "../../lib/social/posts";
import { useStore } from "../../store";

export interface PublishEdits {
  addPost(projectId: string, clipId: string, post: PostRecord): void;
  /** The post replaced by what its job or the refresh reports, on the project as it is now. */
  movePost(projectId: string, clipId: string, postId: string, post: PostRecord): void;
}

export function usePublishEdits(): PublishEdits {
  const { updateProject } = useStore();
  return {
    addPost: (projectId, clipId, post) =>
      updateProject(projectId, (p) => addPost(p, clipId, post), { history: false }),
    movePost: (projectId, clipId, postId, post) =>
      updateProject(projectId, (p) => changePost(p, clipId, postId, () => post), {
        history: false,
      }),
  };
}
