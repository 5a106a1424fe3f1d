// The channel's style themes: the look a theme id stands for, for the captions and the cards.

import { thEdit } from "../../i18n/thEdit";

export interface StyleTheme {
  id: "bold-pop" | "minimal-clean" | "corporate" | "karaoke" | "cute-pastel";
  name: string;
  caption: string;
  background: string;
  font: string;
  weight: number;
  size: number;
  color: string;
  accent?: string;
  captionColor: string;
  box?: string;
  subtitle: {
    font: string;
    weight: number;
    color: string;
    outline: "stroke" | "shadow" | "box" | "none";
    emphasis: "color-pop" | "karaoke" | "none";
  };
}

export const STYLE_THEMES: readonly StyleTheme[] = [
  {
    id: "bold-pop",
    name: "Bold Pop",
    caption: thEdit.themes["bold-pop"],
    background: "#111827",
    font: "Kanit",
    weight: 700,
    size: 17,
    color: "#FFFFFF",
    accent: "#FF4D6D",
    captionColor: "#FFFFFF",
    subtitle: {
      font: "Kanit",
      weight: 600,
      color: "#FFFFFF",
      outline: "stroke",
      emphasis: "color-pop",
    },
  },
  {
    id: "minimal-clean",
    name: "Minimal Clean",
    caption: thEdit.themes["minimal-clean"],
    background: "#F5F5F4",
    font: "Prompt",
    weight: 500,
    size: 15,
    color: "#1C1917",
    captionColor: "#57534E",
    subtitle: { font: "Prompt", weight: 500, color: "#111827", outline: "none", emphasis: "none" },
  },
  {
    id: "corporate",
    name: "Corporate",
    caption: thEdit.themes["corporate"],
    background: "#0F2A5C",
    font: "Prompt",
    weight: 600,
    size: 15,
    color: "#FFFFFF",
    captionColor: "#BFD3FF",
    box: "#2563EB",
    subtitle: { font: "Prompt", weight: 600, color: "#FFFFFF", outline: "box", emphasis: "none" },
  },
  {
    id: "karaoke",
    name: "Karaoke",
    caption: thEdit.themes["karaoke"],
    background: "#1F1B2E",
    font: "Kanit",
    weight: 700,
    size: 16,
    color: "#FFFFFF",
    accent: "#FDE047",
    captionColor: "#C4B5FD",
    subtitle: {
      font: "Kanit",
      weight: 600,
      color: "#FFFFFF",
      outline: "shadow",
      emphasis: "karaoke",
    },
  },
  {
    id: "cute-pastel",
    name: "Cute Pastel",
    caption: thEdit.themes["cute-pastel"],
    background: "#FFE4EC",
    font: "Mitr",
    weight: 500,
    size: 16,
    color: "#BE185D",
    captionColor: "#9D174D",
    subtitle: {
      font: "Mitr",
      weight: 500,
      color: "#BE185D",
      outline: "none",
      emphasis: "color-pop",
    },
  },
];

/** The theme of an id; unknown ids take the first. */
export function styleTheme(id: unknown): StyleTheme {
  return STYLE_THEMES.find((t) => t.id === id) ?? STYLE_THEMES[0]!;
}
