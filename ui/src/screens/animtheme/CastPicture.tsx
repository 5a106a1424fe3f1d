// A cast picture from the channel's folder or the browser, round where it is not cut out.
import type { PicturePath } from "../../lib/animation/cast";
import { usePicture } from "./pictures";

export function CastPicture({
  picture,
  round,
}: {
  picture: PicturePath | undefined;
  round?: boolean;
}) {
  const url = usePicture(picture);
  return url ? <img src={url} alt="" className={round ? "at-round" : undefined} /> : null;
}
