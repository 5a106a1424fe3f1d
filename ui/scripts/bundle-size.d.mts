// Types of bundle-size.mjs, for the build's size check.
export interface InitialAsset {
  file: string;
  raw: number;
  gzip: number;
}
export const INITIAL_GZIP_BUDGET_KB: number;
export function initialAssets(dir: string): InitialAsset[];
export function initialChunkSize(dir: string): { raw: number; gzip: number; files: InitialAsset[] };
