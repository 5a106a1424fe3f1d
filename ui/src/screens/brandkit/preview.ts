// Previews of kit pictures: an asset's own data URL, else the back end's reading of its file as
// a data URL, kept per path for the life of the page. Pictures are shown only as images.
import { useEffect, useState } from "react";
import { brandReadFile } from "../../bridge/fonts";

const cache = new Map<string, Promise<string | undefined>>();

export function assetPreview(asset: {
  path?: unknown;
  src?: unknown;
}): Promise<string | undefined> {
  if (typeof asset.src === "string" && asset.src.startsWith("data:image/"))
    return Promise.resolve(asset.src);
  if (typeof asset.path !== "string" || asset.path === "") return Promise.resolve(undefined);
  let known = cache.get(asset.path);
  if (!known) {
    known = brandReadFile(asset.path).then(
      (url) => (url.startsWith("data:image/") ? url : undefined),
      () => undefined,
    );
    cache.set(asset.path, known);
  }
  return known;
}

export function usePreview(
  asset: { path?: unknown; src?: unknown } | undefined,
): string | undefined {
  const [url, setUrl] = useState<string | undefined>();
  const path = asset?.path;
  const src = asset?.src;
  useEffect(() => {
    let live = true;
    setUrl(undefined);
    if (asset) void assetPreview({ path, src }).then((u) => live && setUrl(u));
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [path, src]);
  return url;
}
