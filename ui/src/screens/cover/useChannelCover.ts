// The channel cover panel's state: its dialogs, the AI pick, the note line and the pictures, and
// the edits it makes to the channel's cover style and saved templates.
import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../bridge/errors";
import { loadImage, type LoadedImage } from "../../lib/cards/images";
import { coverStylePick } from "../../lib/cover/ai";
import {
  readSavedTemplates,
  readTemplateFile,
  saveTemplate,
  type SavedCoverTemplate,
} from "../../lib/cover/saved";
import {
  presetInfo,
  type PresetKey,
  type TitleLines,
  type TitleTemplate,
} from "../../lib/cover/templates";
import type { Channel } from "../../lib/project/types";
import { brandFontOptions, channelBrandFonts } from "../../lib/fonts/brandFonts";
import { thCover } from "../../i18n/thCover";
import { useStore } from "../../store";
import type { SavedEntry } from "./CoverDesigner";
import { useChannelCoverEdits } from "./useCoverEdits";
import { brandPictures } from "./pictures";
import {
  SAMPLE_LINES,
  aiPickedStyle,
  brandedPreset,
  channelCoverTemplate,
  coverColourChoices,
} from "./rules";

const T = thCover.channel;

export interface DesignStart {
  template: TitleTemplate;
  name?: string;
  id?: string;
  convert?: boolean;
}

export interface ChannelCoverOptions {
  /** Shows a message where the screen shows them; the panel's own note line when absent. */
  flash?: (text: string) => void;
  /** The AI's style pick, where the screen offers it: the headline it reads, and the accent. */
  aiPick?: { title: string; topic?: string; onAccent: (accent: string[]) => void };
  /** The texts the gallery and the designer show; a sample cover when absent. */
  lines?: TitleLines;
}

export function useChannelCover(channel: Channel, options: ChannelCoverOptions) {
  const store = useStore();
  const edits = useChannelCoverEdits();
  const template = channelCoverTemplate(channel);
  const [galleryOpen, setGalleryOpen] = useState(false);
  const [design, setDesign] = useState<DesignStart | null>(null);
  const [aiBusy, setAiBusy] = useState(false);
  const [linesOpen, setLinesOpen] = useState(false);
  const [note, setNote] = useState("");
  const [logo, setLogo] = useState<LoadedImage | undefined>();
  const templates = useMemo(
    () => readSavedTemplates(channel.style.coverTemplates),
    [channel.style.coverTemplates],
  );
  const brandFonts = useMemo(() => channelBrandFonts(channel), [channel]);
  const fontOptions = useMemo(() => brandFontOptions(channel), [channel]);
  const pictures = useMemo(() => brandPictures(channel.style), [channel.style]);
  const colours = useMemo(
    () => coverColourChoices(channel.style.brandKit),
    [channel.style.brandKit],
  );
  const logoSource = pictures.logo?.src ?? pictures.logo?.path;
  const lines = options.lines ?? SAMPLE_LINES;

  useEffect(() => {
    let live = true;
    void loadImage(logoSource).then((image) => live && setLogo(image));
    return () => {
      live = false;
    };
  }, [logoSource]);

  const say = (text: string) => (options.flash ? options.flash(text) : setNote(text));
  const setCover = (next: TitleTemplate) => edits.setCover(channel.id, next);
  const patch = (change: Partial<TitleTemplate>) =>
    template && setCover({ ...template, ...change });
  const latestTemplates = () =>
    readSavedTemplates(store.channelById(channel.id)?.style.coverTemplates ?? templates);
  const setTemplates = (list: SavedCoverTemplate[]) => edits.setSavedTemplates(channel.id, list);

  const pickPreset = (key: PresetKey) => {
    setGalleryOpen(false);
    // Choosing the template a switched-off style already has just switches it back on.
    if (template && !template.enabled && template.preset === key)
      setCover({ ...template, enabled: true });
    else setCover(brandedPreset(channel, key));
  };

  const importFile = (text: string) => {
    const read = readTemplateFile(text);
    if (!read.ok) {
      say(read.message);
      return;
    }
    const { list } = saveTemplate(latestTemplates(), { name: read.name, template: read.template });
    setTemplates(list);
    say(thCover.gallery.imported(read.name, read.dropped));
  };

  const saveDesign = (entry: SavedEntry): string => {
    const { list, id } = saveTemplate(latestTemplates(), entry);
    setTemplates(list);
    return id;
  };

  const aiPick = options.aiPick;
  const runAiPick = aiPick
    ? async () => {
        setAiBusy(true);
        try {
          const pick = await coverStylePick(
            { title: aiPick.title, ...(aiPick.topic ? { topic: aiPick.topic } : {}) },
            {},
          );
          setCover(aiPickedStyle(channel, template, pick.preset));
          aiPick.onAccent(pick.accent);
          setGalleryOpen(false);
          say(T.aiPicked(presetInfo(pick.preset).label, pick.why));
        } catch (error) {
          say(errorText(error));
        } finally {
          setAiBusy(false);
        }
      }
    : undefined;

  return {
    template,
    templates,
    brandFonts,
    fontOptions,
    pictures,
    colours,
    lines,
    logo,
    note,
    galleryOpen,
    setGalleryOpen,
    design,
    setDesign,
    aiBusy,
    linesOpen,
    setLinesOpen,
    setCover,
    patch,
    setTemplates,
    pickPreset,
    importFile,
    saveDesign,
    runAiPick,
  };
}

export type ChannelCoverState = ReturnType<typeof useChannelCover>;
