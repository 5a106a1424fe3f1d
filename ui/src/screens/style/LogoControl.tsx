// The channel's logo or watermark: whether it shows, its file, corner, size and opacity.
import { useState } from "react";
import { errorText } from "../../bridge/errors";
import { thEdit } from "../../i18n/thEdit";
import { logoCorner, type LogoCorner, type LogoSettings } from "../../lib/finish";
import { Button, InitialsAvatar, ToggleChip } from "../../ui";
import { keepChannelPicture, pickFile, useChannelPicture, type PickedFile } from "./pickImage";

export const LOGO_TEXTS = {
  switch: "แสดงโลโก้หรือลายน้ำ",
  on: "แสดงโลโก้บนวิดีโอ",
  off: "ไม่แสดงโลโก้",
  dialog: "เลือกไฟล์โลโก้",
  filter: "รูปภาพ",
  badExtension: "รองรับเฉพาะรูป .png .jpg .webp .svg",
  failed: "เปิดไฟล์รูปไม่ได้ ลองไฟล์อื่น",
  fileTitle: (file: string) => `${file} · PNG พื้นใสจะดูดีที่สุด`,
  noFile: "ยังไม่ได้เลือกไฟล์โลโก้",
  noFileTitle: "ตอนนี้แสดงตัวย่อชื่อช่องแทน",
  missing: "ไม่พบไฟล์ · ลองเลือกใหม่",
  choose: "เลือกไฟล์",
  change: "เปลี่ยน",
  opening: "กำลังเปิด",
  corner: "ตำแหน่ง",
  size: "ขนาด",
  sizeAria: "ขนาดโลโก้ (เปอร์เซ็นต์ของความกว้างวิดีโอ)",
  opacity: "ความทึบ",
} as const;
const T = LOGO_TEXTS;
const IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "svg"];
const CORNERS: readonly [LogoCorner, keyof typeof thEdit.broll.corners][] = [
  ["tl", "top-left"],
  ["tr", "top-right"],
  ["bl", "bottom-left"],
  ["br", "bottom-right"],
];

export type StyleLogo = LogoSettings & { file?: string };

/** A new logo from a picked file, keeping the previous placement (or the defaults), shown. */
function logoFromFile(picked: PickedFile, previous: Partial<StyleLogo> | undefined): StyleLogo {
  return {
    file: picked.file,
    ...(picked.path ? { path: picked.path } : {}),
    ...(picked.src ? { src: picked.src } : {}),
    corner: previous?.corner ? logoCorner(previous.corner) : "tr",
    opacity: previous?.opacity ?? 80,
    sizePct: previous?.sizePct ?? 12,
    enabled: true,
  };
}

/** Picks a logo file and keeps it for the channel; null when cancelled. */
export async function chooseChannelLogo(
  channelId: string | undefined,
  previous: Partial<StyleLogo> | undefined,
  stand?: {
    pick?: () => Promise<PickedFile | null>;
    copy?: Parameters<typeof keepChannelPicture>[2];
  },
): Promise<StyleLogo | null> {
  const picked = await (
    stand?.pick ??
    (() => pickFile(T.dialog, { name: T.filter, extensions: IMAGE_EXTENSIONS }, T.badExtension))
  )();
  if (!picked) return null;
  return logoFromFile(await keepChannelPicture(channelId, picked, stand?.copy), previous);
}

export function LogoControl(props: {
  /** The channel whose brand-kit folder keeps the picked file. */
  channelId: string;
  logo: StyleLogo | undefined;
  onChange: (logo: StyleLogo) => void;
  initials: string;
  color: string;
  onError: (text: string) => void;
  /** Stand-in of the file picker, for tests. */
  pick?: () => Promise<PickedFile | null>;
  /** Stand-in of the copy into the channel's folder, for tests. */
  copy?: Parameters<typeof keepChannelPicture>[2];
}) {
  const { logo } = props;
  const [busy, setBusy] = useState(false);
  const hasFile = Boolean(logo?.path || logo?.src);

  const choose = async () => {
    setBusy(true);
    try {
      const next = await chooseChannelLogo(props.channelId, logo, {
        ...(props.pick ? { pick: props.pick } : {}),
        ...(props.copy ? { copy: props.copy } : {}),
      });
      if (next) {
        props.onChange(next);
      }
    } catch (failure) {
      props.onError(errorText(failure, T.failed));
    } finally {
      setBusy(false);
    }
  };

  const toggle = (on: boolean) => {
    // Without a logo, switching on means choosing one: an empty logo is never stored.
    if (on && !hasFile) void choose();
    else if (logo) props.onChange({ ...logo, enabled: on });
  };

  const shown = logo?.enabled === true;
  const picture = useChannelPicture(logo);
  return (
    <div className="st-logo">
      <label className="switch" title={T.switch}>
        <input
          type="checkbox"
          aria-label={T.switch}
          checked={shown}
          onChange={(e) => toggle(e.target.checked)}
        />{" "}
        {shown ? T.on : T.off}
      </label>
      {shown && logo && (
        <div>
          <div className="st-logo__slot">
            {picture.url ? (
              <img src={picture.url} alt="" width={48} height={48} />
            ) : (
              <InitialsAvatar
                initials={props.initials}
                colors={[props.color, props.color]}
                size={48}
              />
            )}{" "}
            {logo.file ? (
              <span title={T.fileTitle(logo.file)}>{logo.file}</span>
            ) : (
              <span title={T.noFileTitle}>{T.noFile}</span>
            )}
            {picture.missing && <span className="form-error"> {T.missing}</span>}{" "}
            <Button size="sm" disabled={busy} onClick={() => void choose()}>
              {busy ? T.opening : hasFile ? T.change : T.choose}
            </Button>
          </div>
          <div role="group" aria-label={T.corner}>
            {T.corner}{" "}
            {CORNERS.map(([id, key]) => (
              <ToggleChip
                key={id}
                pressed={logoCorner(logo.corner) === id}
                onClick={() => props.onChange({ ...logo, corner: id })}
              >
                {thEdit.broll.corners[key]}
              </ToggleChip>
            ))}
          </div>
          <label>
            {T.size}{" "}
            <input
              type="range"
              aria-label={T.sizeAria}
              min={6}
              max={30}
              value={logo.sizePct}
              onChange={(e) => props.onChange({ ...logo, sizePct: Number(e.target.value) })}
            />{" "}
            {logo.sizePct}%
          </label>{" "}
          <label>
            {T.opacity}{" "}
            <input
              type="range"
              min={10}
              max={100}
              step={5}
              value={logo.opacity}
              onChange={(e) => props.onChange({ ...logo, opacity: Number(e.target.value) })}
            />{" "}
            {logo.opacity}%
          </label>
        </div>
      )}
    </div>
  );
}
