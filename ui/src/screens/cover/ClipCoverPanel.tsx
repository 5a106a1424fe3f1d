// A clip's cover on the finish step: its headline lines, the frame it is drawn over (ranked
// candidates from the opening window), a live preview, and saving the JPG set for every platform.
import { useEffect, useMemo, useRef, useState } from "react";
import { coverFrame, coverFrames } from "../../bridge/covers";
import { errorText } from "../../bridge/errors";
import { isInShell } from "../../bridge/internals";
import { loadImage, type LoadedImage } from "../../lib/cards/images";
import {
  clipCover,
  coverWindow,
  footageAt,
  renderAt,
  type ClipCover,
} from "../../lib/cover/clipCover";
import { type Box } from "../../lib/cover/frames";
import { gridPreview, renderCoverJpeg } from "../../lib/cover/render";
import {
  COVER_SIZES,
  titleLines,
  type TitleLines,
  type TitleTemplate,
} from "../../lib/cover/templates";
import type { Clip } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { useStore } from "../../store";
import { Button } from "../../ui";
import type { FinishPanelProps } from "../finish/panelProps";
import { channelBrandFonts } from "../cards/brandFonts";
import { ChannelCoverPanel, channelCoverTemplate } from "./ChannelCoverPanel";
import { CoverCanvas } from "./CoverCanvas";
import { CoverFilesBlock } from "./CoverFilesBlock";
import { grabCandidates, type Candidate } from "./candidates";
import { decodePicture, headlineBox, measurePicture, type Picture } from "./pictures";
import { saveCoverSet } from "./saveCovers";

const T = thCover.panel;

function CoverFields(props: {
  template: TitleTemplate;
  cover: ClipCover;
  lines: TitleLines;
  onCover: (change: Partial<ClipCover>) => void;
}) {
  const { template, cover, lines } = props;
  const layerShows = (source: "line3" | "nameTag") =>
    (template.layers ?? []).some((l) => l.kind === "text" && l.source === source && !l.hidden);
  const text = (label: string, value: string, set: (v: string) => void, placeholder?: string) => (
    <label className="field">
      <span>{label}</span>
      <input value={value} placeholder={placeholder} onChange={(e) => set(e.target.value)} />
    </label>
  );
  // The first edit keeps what was shown (the hook text split in two) rather than blank lines.
  const withLines = (change: Partial<ClipCover>) =>
    props.onCover({ line1: lines.line1, line2: lines.line2, ...change });
  return (
    <div className="cover-fields">
      {text(T.line1, lines.line1, (v) => withLines({ line1: v }))}
      {text(T.line2, lines.line2, (v) => withLines({ line2: v }))}
      {(template.line3.enabled || layerShows("line3")) &&
        text(T.line3, cover.line3 ?? "", (v) => withLines({ line3: v }))}
      {text(T.accent, cover.accent ?? "", (v) => withLines({ accent: v }), T.accentPlaceholder)}
      {(template.nameTag.enabled || layerShows("nameTag")) &&
        text(
          T.nameTag(template.nameTag.prefix),
          cover.nameTag ?? "",
          (v) => withLines({ nameTag: v }),
          T.nameTagPlaceholder,
        )}
    </div>
  );
}

export default function ClipCoverPanel(props: FinishPanelProps) {
  const { project, channel, clip, ratio, flash } = props;
  const store = useStore();
  const template = channelCoverTemplate(channel);
  const cover = clipCover(clip);
  const lines = titleLines(clip as Parameters<typeof titleLines>[0], clip.title);
  const window = template ? coverWindow(template, clip) : 0;
  const brandFonts = useMemo(() => channelBrandFonts(channel), [channel]);

  const [candidates, setCandidates] = useState<Candidate[] | null>(null);
  const [finding, setFinding] = useState(false);
  const [note, setNote] = useState("");
  const [picture, setPicture] = useState<Picture | undefined>();
  const [subject, setSubject] = useState<Box | undefined>();
  const [touchesFace, setTouchesFace] = useState(false);
  const [wide, setWide] = useState(false);
  const [guides, setGuides] = useState(true);
  const [saving, setSaving] = useState(false);
  const [logo, setLogo] = useState<LoadedImage | undefined>();

  const editClip = (change: (c: Clip) => Clip) =>
    store.updateProject(project.id, (p) => ({
      ...p,
      clips: p.clips.map((c) => (c.id === clip.id ? change(c) : c)),
    }));
  const setCover = (change: Partial<ClipCover>) =>
    editClip((c) => ({ ...c, cover: { ...clipCover(c), ...change } }));

  const best = candidates?.[0];
  const frameSec = Math.min(window, cover.frameSec ?? best?.t ?? 0.5);

  const logoPath =
    template?.badge.enabled && template.badge.useLogo ? channel.style.brand?.logo?.file : undefined;
  useEffect(() => {
    let live = true;
    void loadImage(logoPath).then((l) => live && setLogo(l));
    return () => {
      live = false;
    };
  }, [logoPath]);

  const find = async () => {
    if (!template) return;
    setFinding(true);
    setNote("");
    try {
      const box = headlineBox(template, lines);
      const found = await grabCandidates({
        clip,
        footage: project.footage,
        ratio,
        window,
        textBox: box,
        frames: coverFrames,
        measure: async (data) => measurePicture(await decodePicture(data)),
      });
      setCandidates(found.list);
      setNote(found.list.length === 0 ? T.noPictures : found.fromRender ? T.renderNote : "");
    } catch (error) {
      setCandidates([]);
      flash(errorText(error));
    } finally {
      setFinding(false);
    }
  };

  // Candidates are looked for once by themselves when the panel opens.
  const looked = useRef(false);
  useEffect(() => {
    if (looked.current || !template?.enabled) return;
    looked.current = true;
    void find();
  });

  // The full picture follows the chosen time a moment after it settles.
  const source = template
    ? (footageAt(clip, project.footage, frameSec) ?? renderAt(clip, ratio, frameSec))
    : undefined;
  const sourceKey = source ? `${source.path}@${source.t}` : "";
  useEffect(() => {
    if (!source) return;
    let live = true;
    const timer = setTimeout(() => {
      coverFrame(source.path, source.t, 2560)
        .then(decodePicture)
        .then((image) => {
          if (!live) return;
          setPicture(image);
          setSubject(measurePicture(image)?.subject);
        })
        .catch(() => live && setPicture(undefined));
    }, 250);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [sourceKey]);

  if (!template?.enabled) {
    return <ChannelCoverPanel channel={channel} compact />;
  }

  const save = async () => {
    if (!isInShell()) {
      flash(T.appOnly);
      return;
    }
    if (!picture) return;
    setSaving(true);
    try {
      const dir = await store.projectDir(project.id);
      if (!dir) throw new Error(T.appOnly);
      const result = await saveCoverSet({
        projectDir: dir,
        clipId: clip.id,
        template,
        lines,
        picture,
        ...(subject ? { subject } : {}),
        ...(logo ? { logo } : {}),
        channelName: channel.name,
        brandFonts,
        render: renderCoverJpeg,
        grid: gridPreview,
      });
      setCover({ files: result.files, fit: result.fit, savedAt: Date.now(), frameSec });
      flash(T.saved((result.youtubeBytes / 1e6).toFixed(2)));
    } catch (error) {
      flash(errorText(error));
    } finally {
      setSaving(false);
    }
  };

  const inOrder = [...(candidates ?? [])].sort((a, b) => a.t - b.t);
  const previewSize = COVER_SIZES.find((s) => s.id === (wide ? "16x9" : "9x16"))!;

  return (
    <section className="cover-panel">
      <h3 title={T.tip(window)}>{T.heading}</h3>
      <div className="cover-panel-body">
        <div className="cover-panel-form">
          <CoverFields template={template} cover={cover} lines={lines} onCover={setCover} />
          {touchesFace && <p className="warn">{T.touchesFace}</p>}
          <h4>{T.frame}</h4>
          <div className="cover-candidates">
            {inOrder.map((c) => (
              <button
                key={c.t}
                type="button"
                className={c.t === frameSec ? "selected" : undefined}
                title={[T.candidateTitle(c.t, c.score), ...c.notes].join(" · ")}
                onClick={() => setCover({ frameSec: c.t })}
              >
                <img src={c.data} alt={T.seconds(c.t)} width={48} />
                {c === best && <span className="pill">{T.best}</span>}
              </button>
            ))}
          </div>
          {note && <p className="muted">{note}</p>}
          <Button size="sm" variant="ghost" disabled={finding} onClick={() => void find()}>
            {T.newFrames}
          </Button>
          <label className="field">
            <span>{T.seconds(frameSec)}</span>
            <input
              type="range"
              aria-label={T.frame}
              min={0}
              max={Math.max(0.1, window)}
              step={0.04}
              value={frameSec}
              onChange={(e) => setCover({ frameSec: Number(e.target.value) })}
            />
          </label>
          <Button disabled={saving || !picture} onClick={() => void save()}>
            {saving ? T.saving : T.save}
          </Button>
          <CoverFilesBlock project={project} clip={clip} ratio={ratio} flash={flash} />
        </div>
        <div className="cover-panel-preview">
          <div role="radiogroup">
            <label>
              <input type="radio" checked={!wide} onChange={() => setWide(false)} /> {T.previewTall}
            </label>
            <label>
              <input type="radio" checked={wide} onChange={() => setWide(true)} /> {T.previewWide}
            </label>
          </div>
          <CoverCanvas
            frame={previewSize}
            template={template}
            lines={lines}
            picture={picture}
            subject={subject}
            logo={logo}
            channelName={channel.name}
            brandFonts={brandFonts}
            guides={!wide && guides}
            width={wide ? 360 : 220}
            label={T.previewLabel}
            onLayout={(overlaps) => setTouchesFace(overlaps)}
          />
          {!wide && (
            <label className="switch">
              <input
                type="checkbox"
                checked={guides}
                onChange={(e) => setGuides(e.target.checked)}
              />{" "}
              {T.safeArea}
            </label>
          )}
        </div>
      </div>
      <details>
        <summary>{T.more}</summary>
        <ChannelCoverPanel channel={channel} compact heading={T.channelHeading(channel.name)} />
      </details>
    </section>
  );
}
