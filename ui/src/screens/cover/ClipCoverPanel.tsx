// A clip's cover on the finish step: its headline lines, the frame it is drawn over (ranked
// candidates from the opening window), a live preview, and saving the JPG set for every platform.
import { useEffect, useMemo, useRef, useState } from "react";
import { coverFrame, coverFrames } from "../../bridge/covers";
import { errorText } from "../../bridge/errors";
import { assetUrl, isInShell } from "../../bridge";
import { effectiveSettings } from "../../lib/ai/effective";
import { channelContext } from "../../lib/ai/context";
import { coverHookStyle, coverTitles, type CoverTitleOption } from "../../lib/cover/ai";
import { loadImage, type LoadedImage } from "../../lib/cards/images";
import {
  channelGridCovers,
  clipCover,
  clipLength,
  coverTitleFacts,
  coverWindow,
  renderAt,
  type ClipCover,
} from "../../lib/cover/clipCover";
import { type Box } from "../../lib/cover/frames";
import { gridPreview, renderCoverJpeg } from "../../lib/cover/render";
import {
  COVER_SIZES,
  titleLines,
  titleText,
  type CoverSizeId,
  type TitleLines,
  type TitleTemplate,
} from "../../lib/cover/templates";
import { hookStyleText } from "../../lib/story/hookStyles";
import type { Clip } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { useStore } from "../../store";
import { Button, Pill } from "../../ui";
import type { FinishPanelProps } from "../finish/panelProps";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import "./cover.css";
import { ChannelCoverPanel, channelCoverTemplate } from "./ChannelCoverPanel";
import { CoverCanvas } from "./CoverCanvas";
import { CoverFilesBlock } from "./CoverFilesBlock";
import { grabCandidates, pictureAt, type Candidate } from "./candidates";
import {
  brandPictures,
  decodePicture,
  headlineBox,
  measurePicture,
  type Picture,
} from "./pictures";
import { saveCoverSet } from "./saveCovers";

const T = thCover.panel;
const GRID_CELLS = 5;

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
  const [projectDir, setProjectDir] = useState<string | null | undefined>(undefined);
  const [asking, setAsking] = useState(false);
  const [ideas, setIdeas] = useState<CoverTitleOption[]>([]);
  const [gridOpen, setGridOpen] = useState(false);

  // A voice-over clip's pictures sit in the project folder.
  useEffect(() => {
    let live = true;
    if (!clip.voiceover) {
      setProjectDir(null);
      return;
    }
    void store.projectDir(project.id).then(
      (dir) => live && setProjectDir(dir),
      () => live && setProjectDir(null),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id, !!clip.voiceover]);

  const editClip = (change: (c: Clip) => Clip, history = true) =>
    store.updateProject(
      project.id,
      (p) => ({
        ...p,
        clips: p.clips.map((c) => (c.id === clip.id ? change(c) : c)),
      }),
      history ? {} : { history: false },
    );
  const setCover = (change: Partial<ClipCover>, history = true) =>
    editClip((c) => ({ ...c, cover: { ...clipCover(c), ...change } }), history);

  // The layout the preview fitted for a size is what the files and the render use.
  const storeFit = (size: CoverSizeId, scale: number) => {
    if (!picture || cover.fit?.[size] === scale) return;
    setCover({ fit: { ...cover.fit, [size]: scale } }, false);
  };

  const best = candidates?.[0];
  const frameSec = Math.min(window, cover.frameSec ?? best?.t ?? 0.5);

  const channelLogo = brandPictures(channel.style).logo;
  const logoPath =
    template?.badge.enabled && template.badge.useLogo
      ? (channelLogo?.src ?? channelLogo?.path)
      : undefined;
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
        projectDir: projectDir ?? null,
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
    if (looked.current || !template?.enabled || projectDir === undefined) return;
    looked.current = true;
    void find();
  });

  // The full picture follows the chosen time a moment after it settles.
  const source =
    template && projectDir !== undefined
      ? (pictureAt({ clip, footage: project.footage, projectDir }, frameSec) ??
        renderAt(clip, ratio, frameSec))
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
    return <ChannelCoverPanel channel={channel} compact flash={flash} />;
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

  const askAi = async () => {
    setAsking(true);
    try {
      const facts = coverTitleFacts(clip);
      const length = clipLength(clip);
      const hook = titleText(lines);
      const found = await coverTitles(
        {
          title: clip.title,
          ...(length > 0 ? { lengthSec: length } : {}),
          ...(hook ? { hook } : {}),
          ...(facts.sections.length ? { sections: facts.sections } : {}),
          ...(facts.opening ? { opening: facts.opening } : {}),
          style: coverHookStyle(
            effectiveSettings(channel, project, clip).hookType.value,
            undefined,
            undefined,
          ),
        },
        { context: channelContext(channel, project, clip, { brand: true }) },
      );
      setIdeas(found);
    } catch (error) {
      flash(errorText(error));
    } finally {
      setAsking(false);
    }
  };

  const others = gridOpen ? channelGridCovers(store.state.projects, channel.id, clip.id) : [];
  const blanks = Math.max(0, GRID_CELLS - others.length);

  const inOrder = [...(candidates ?? [])].sort((a, b) => a.t - b.t);
  const previewSize = COVER_SIZES.find((s) => s.id === (wide ? "16x9" : "9x16"))!;

  return (
    <section className="cover-panel">
      <h3 title={T.tip(window)}>{T.heading}</h3>
      <div className="cover-panel-body">
        <div className="cover-panel-form">
          <CoverFields template={template} cover={cover} lines={lines} onCover={setCover} />
          <Button size="sm" variant="ghost" disabled={asking} onClick={() => void askAi()}>
            {asking ? thCover.ai.thinking : thCover.ai.headline}
          </Button>
          {ideas.length > 0 && (
            <ul className="cover-ideas" aria-label={thCover.ai.options}>
              {ideas.map((idea, i) => (
                <li key={i}>
                  <button
                    type="button"
                    onClick={() =>
                      setCover({
                        line1: idea.line1,
                        line2: idea.line2,
                        accent: idea.accent.join(", "),
                      })
                    }
                  >
                    {idea.type && <Pill>{hookStyleText(idea.type).label}</Pill>} {idea.line1}
                    {idea.line2 ? ` / ${idea.line2}` : ""}
                  </button>
                </li>
              ))}
            </ul>
          )}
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
            onLayout={(overlaps, layout) => {
              setTouchesFace(overlaps);
              storeFit(previewSize.id, layout.scale);
            }}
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
      <details onToggle={(e) => setGridOpen((e.target as HTMLDetailsElement).open)}>
        <summary>{T.grid}</summary>
        {gridOpen && (
          <div className="cover-grid" role="list" aria-label={T.grid}>
            <div className="cover-grid__cell cover-grid__cell--own" role="listitem">
              <CoverCanvas
                frame={COVER_SIZES[0]!}
                template={template}
                lines={lines}
                picture={picture}
                subject={subject}
                logo={logo}
                channelName={channel.name}
                brandFonts={brandFonts}
                width={72}
                label={T.gridThis}
              />
            </div>
            {others.map((path) => (
              <div key={path} className="cover-grid__cell" role="listitem">
                <img src={assetUrl(path)} alt={T.gridOther} />
              </div>
            ))}
            {Array.from({ length: blanks }, (_, i) => (
              <div key={`blank-${i}`} className="cover-grid__cell" role="listitem" />
            ))}
          </div>
        )}
      </details>
      <details>
        <summary>{T.more}</summary>
        <ChannelCoverPanel
          channel={channel}
          compact
          heading={T.channelHeading(channel.name)}
          flash={flash}
          lines={lines}
          picture={picture}
          aiPick={{
            title: titleText(lines) || clip.title,
            ...(project.brief?.topic ? { topic: project.brief.topic } : {}),
            onAccent: (accent) => setCover({ accent: accent.join(", ") }),
          }}
        />
      </details>
    </section>
  );
}
