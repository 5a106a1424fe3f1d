// What the application shell loads in the social upload tracker's place: the posting switch is
// read here (a development build's address may set it first), and the tracker is mounted only
// while direct posting is on.
import { Suspense, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { applyPostingQuery, postingOn } from "../../lib/social/posting";

const PostTracker = lazyChunk(() =>
  import("./PostTracker").then((module) => ({ default: module.PostTracker })),
);

export default function SocialTrackerSeat() {
  const [on] = useState(() => {
    applyPostingQuery(window.location.search);
    return postingOn();
  });
  return on ? (
    <Suspense fallback={null}>
      <PostTracker />
    </Suspense>
  ) : null;
}
