// The words of direct posting that its rules and its texts both name.

/** Where a post stands, from the upload to its end. */
export type PostState = "uploading" | "processing" | "published" | "failed" | "cancelled";
