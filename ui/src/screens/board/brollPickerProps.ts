// What the b-roll picker takes from its caller and hands back for a chosen hit.
import type { BrollAsset, BrollResult, SearchQuery } from "../../bridge/broll";
import type { MediaInfo } from "../../bridge/media";
import type { PickerAiContext } from "../../lib/aimedia/pickerAi";
import type { BrollEntryAsset } from "../../lib/visuals/autoBroll";

/** A downloaded stock hit: as a slot's picture, the hit itself and the download's reply. */
export interface StockChoice {
  asset: BrollEntryAsset;
  result: BrollResult;
  downloaded: BrollAsset;
  /** How the AI found the hit, when the chosen hit is its pick. */
  found?: string;
}

export interface BrollPickerProps {
  projectDir: string;
  initialQuery: string;
  orientation?: SearchQuery["orientation"];
  minDurationSec?: number;
  output?: { width: number; height: number };
  selectedKey?: string;
  /** Keys of hits used in the channel's other clips. */
  usedElsewhere?: ReadonlySet<string>;
  still?: boolean;
  onChoose(choice: StockChoice): void;
  onOpenLink?(url: string): void;
  onOpenSettings?(): void;
  /** Offered only when the caller takes a file of the creator's. */
  onChooseLocal?(path: string, probe: MediaInfo): void;
  /** The line the picture is for; with it the AI can look for a fitting picture. */
  ai?: PickerAiContext;
  /** Keys of hits used in the channel's other clips, with their project's title. */
  usedTitles?: ReadonlyMap<string, string>;
}
