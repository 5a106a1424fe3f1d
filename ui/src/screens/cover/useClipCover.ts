// A clip cover panel's state: the candidate frames and the picture that follows the chosen
// time, the channel logo, the AI's headline ideas, and saving the file set into the project.
import { useEffect, useMemo, useRef, useState } from "react";
import { coverFrame, coverFrames } from "../../bridge/covers";
import { errorText } from "../../bridge/errors";
import { isInShell } from "../../bridge";
import { effectiveSettings } from "../../lib/ai/effective";
import { channelContext } from "../../lib/ai/context";
import { coverHookStyle, coverTitles, type CoverTitleOption } from "../../lib/cover/ai";
import { loadImage, type LoadedImage } from "../../lib/cards/images";
import {
  clipCover,
  clipLength,
  coverTitleFacts,
  coverWindow,
  renderAt,
} from "../../lib/cover/clipCover";
import { type Box } from "../../lib/cover/frames";
import { gridPreview, renderCoverJpeg } from "../../lib/cover/render";
import { titleLines, titleText, type CoverSizeId } from "../../lib/cover/templates";
import { thCover } from "../../i18n/thCover";
import { useStore } from "../../store";
import type { FinishPanelProps } from "../finish/panelProps";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import { grabCandidates, pictureAt, type Candidate } from "./candidates";
import {
  brandPictures,
  decodePicture,
  headlineBox,
  measurePicture,
  type Picture,
} from "./pictures";
import { channelCoverTemplate } from "./rules";
import { saveCoverSet } from "./saveCovers";
import { useCoverEdits } from "./useCoverEdits";

const T = thCover.panel;

export function useClipCover(props: FinishPanelProps) {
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

  const { setCover } = useCoverEdits(project.id, clip.id);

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

  const save = async () => {
    if (!isInShell()) {
      flash(T.appOnly);
      return;
    }
    if (!picture || !template) return;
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

  return {
    template,
    cover,
    lines,
    window,
    brandFonts,
    candidates,
    best,
    frameSec,
    finding,
    note,
    picture,
    subject,
    touchesFace,
    setTouchesFace,
    wide,
    setWide,
    guides,
    setGuides,
    saving,
    logo,
    asking,
    ideas,
    gridOpen,
    setGridOpen,
    setCover,
    storeFit,
    find,
    save,
    askAi,
  };
}

export type ClipCoverState = ReturnType<typeof useClipCover>;
