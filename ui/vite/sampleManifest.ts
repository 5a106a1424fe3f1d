// The sample project's download manifest, a setting of the build like the back end's two sample
// hosts: ZORVIK_SAMPLE_MANIFEST names a JSON file, whose content the page gets as
// `__ZORVIK_SAMPLE_MANIFEST__` (checked again on the page before use). Without the setting the
// page has no sample files to fetch. A file that is not JSON fails the build.
import { readFileSync } from "node:fs";

export function sampleManifestDefine(file = process.env.ZORVIK_SAMPLE_MANIFEST): string {
  if (!file) return "null";
  const text = readFileSync(file, "utf8");
  try {
    return JSON.stringify(JSON.parse(text));
  } catch (error) {
    throw new Error(`ZORVIK_SAMPLE_MANIFEST (${file}) is not JSON: ${(error as Error).message}`);
  }
}
