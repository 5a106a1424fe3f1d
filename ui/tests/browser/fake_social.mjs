// TikTok for browser tests, on the fake provider's loopback TLS under TikTok's real host names
// and the maker's auth broker: the consent page agrees at once and redirects to the app's
// sign-in listener with a code bound to the PKCE challenge, which the broker's token endpoint
// checks against the verifier; access tokens are checked on every API call; the upload URL takes
// the announced chunks and the publish status ends published after one processing answer. The
// test host's `--social-live` sends its test client here (`hostArgs` routes the names).
import { createHash, randomBytes } from "node:crypto";
import { startFakeProvider } from "./fake_provider.mjs";

const HOSTS = [
  "www.tiktok.com",
  "open.tiktokapis.com",
  "open-upload.tiktokapis.com",
  "auth.zorvik.app",
];
const CLIENT_KEY = "zorvik-test-client-key";
const OPEN_ID = "open-id-browser";
const POST_ID = "7300000000000000002";

const json = (status, body) => ({
  status,
  headers: { "content-type": "application/json" },
  body: JSON.stringify(body),
});
const ok = (data) => json(200, { data, error: { code: "ok", message: "", log_id: "log-ok" } });
const failure = (status, code, message) =>
  json(status, { error: { code, message, log_id: "log-fail" } });

/**
 * Starts the fake. `creator` is the creator info's data (TikTok's field names); tests change it
 * between dialogs through `setCreator`.
 */
export async function startFakeTikTok(folder, creator = {}) {
  const provider = await startFakeProvider(folder, HOSTS);
  const codes = new Map();
  const access = new Set();
  const uploads = new Map();
  let creatorData = defaultCreator(creator);

  provider.answerWith((request) => {
    const url = new URL(request.url, "https://fake");
    const path = url.pathname;
    const bearer = (request.headers.authorization ?? "").replace(/^Bearer /, "");
    const authorized = () => access.has(bearer);
    const body = () => {
      try {
        return JSON.parse(request.body || "{}");
      } catch {
        return {};
      }
    };

    if (request.method === "GET" && path === "/v2/auth/authorize/") {
      const q = url.searchParams;
      const back = new URL(q.get("redirect_uri") ?? "");
      if (q.get("client_key") === CLIENT_KEY && q.get("code_challenge_method") === "S256") {
        const code = `code-${randomBytes(6).toString("hex")}`;
        codes.set(code, { challenge: q.get("code_challenge"), redirect: q.get("redirect_uri") });
        back.searchParams.set("code", code);
        back.searchParams.set("scopes", q.get("scope") ?? "");
      } else {
        back.searchParams.set("error", "invalid_client");
      }
      back.searchParams.set("state", q.get("state") ?? "");
      return { status: 302, headers: { location: back.toString() } };
    }
    if (request.method === "POST" && path === "/social/tiktok/token") {
      const given = body();
      if (given.client_key !== CLIENT_KEY || request.headers["x-rorov-product"] === undefined) {
        return json(401, { error: "invalid_client" });
      }
      const found = codes.get(given.code);
      const verified =
        found &&
        found.redirect === given.redirect_uri &&
        createHash("sha256")
          .update(given.code_verifier ?? "")
          .digest("hex") === found.challenge;
      if (given.grant_type !== "authorization_code" || !verified) {
        return json(400, {
          error: "invalid_grant",
          error_description: "Authorization code is invalid.",
        });
      }
      codes.delete(given.code);
      const token = `act.${randomBytes(6).toString("hex")}`;
      access.add(token);
      return json(200, {
        access_token: token,
        expires_in: 86400,
        open_id: OPEN_ID,
        refresh_expires_in: 31536000,
        refresh_token: `rft.${randomBytes(6).toString("hex")}`,
        scope: "user.info.basic,video.publish,video.list",
        token_type: "Bearer",
      });
    }
    if (request.method === "POST" && path === "/social/tiktok/revoke") return json(200, {});

    if (path.startsWith("/v2/") && !authorized()) {
      return failure(401, "access_token_invalid", "The access token is invalid or not found.");
    }
    if (request.method === "GET" && path === "/v2/user/info/") {
      return ok({ user: { open_id: OPEN_ID, display_name: creatorData.creator_nickname } });
    }
    if (request.method === "POST" && path === "/v2/post/publish/creator_info/query/") {
      return ok(creatorData);
    }
    if (request.method === "POST" && path === "/v2/post/publish/video/init/") {
      const source = body().source_info ?? {};
      const size = Number(source.video_size ?? 0);
      if (source.source !== "FILE_UPLOAD" || size === 0 || Number(source.chunk_size) !== size) {
        return failure(400, "invalid_param", "The chunk plan is not valid.");
      }
      const publishId = `v_pub_file~v2-1.${randomBytes(4).toString("hex")}`;
      const uploadId = `upload-${randomBytes(4).toString("hex")}`;
      uploads.set(uploadId, { publishId, size, received: 0, polls: 0 });
      return ok({
        publish_id: publishId,
        upload_url: `https://open-upload.tiktokapis.com/video/?upload_id=${uploadId}&upload_token=t`,
      });
    }
    if (request.method === "PUT" && path === "/video/") {
      const upload = uploads.get(url.searchParams.get("upload_id"));
      if (!upload) return failure(404, "not_found", "upload url expired");
      // One chunk holds the whole file (the clips here are small).
      if (request.headers["content-range"] !== `bytes 0-${upload.size - 1}/${upload.size}`) {
        return failure(416, "invalid_param", "Content-Range does not match");
      }
      upload.received = upload.size;
      return { status: 201, body: "" };
    }
    if (request.method === "POST" && path === "/v2/post/publish/status/fetch/") {
      const wanted = body().publish_id;
      const upload = [...uploads.values()].find((u) => u.publishId === wanted);
      if (!upload) return failure(400, "invalid_publish_id", "publish_id not found");
      if (upload.received < upload.size) {
        return ok({ status: "PROCESSING_UPLOAD", uploaded_bytes: upload.received });
      }
      if (upload.polls++ < 1) {
        return ok({ status: "PROCESSING_DOWNLOAD", uploaded_bytes: upload.received });
      }
      return ok({ status: "PUBLISH_COMPLETE", publicaly_available_post_id: [POST_ID] });
    }
    return { status: 404, body: "" };
  });

  return {
    hostArgs: provider.hostArgs,
    requests: provider.requests,
    /** Replaces fields of the creator info the next reads answer. */
    setCreator(fields) {
      creatorData = { ...creatorData, ...fields };
    },
    close: () => provider.close(),
  };
}

function defaultCreator(fields) {
  return {
    creator_avatar_url: "https://p16.tiktokcdn.com/avatar.jpeg",
    creator_username: "zorvik.creator",
    creator_nickname: "ครีเอเตอร์ทดสอบ",
    privacy_level_options: ["PUBLIC_TO_EVERYONE", "MUTUAL_FOLLOW_FRIENDS", "SELF_ONLY"],
    comment_disabled: false,
    duet_disabled: false,
    stitch_disabled: true,
    max_video_post_duration_sec: 600,
    ...fields,
  };
}
