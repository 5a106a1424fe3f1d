// The colours of a decorated template the channel can change: each slot the template really has
// (line boxes, gradients, glows, 3-D shadows, outline layers, the panel, the big number, the VS
// badge, the second accent, the decorations) under its own name, recoloured in place.
import { recolourTemplate, templateColourSlots } from "../../lib/cover/colours";
import type { TitleTemplate } from "../../lib/cover/templates";
import { thCover } from "../../i18n/thCover";
import { Colours } from "./ChannelCoverFields";
import type { ColourChoice } from "./rules";

const T = thCover.channel;

export function CoverColourSlots(props: {
  template: TitleTemplate;
  choices: readonly ColourChoice[];
  onChange: (template: TitleTemplate) => void;
}) {
  const slots = templateColourSlots(props.template);
  if (slots.length === 0) return null;
  return (
    <details className="cover-slots">
      <summary title={T.slotsTip}>{T.slots}</summary>
      {slots.map((slot) => (
        <Colours
          key={slot.key}
          label={slot.label}
          value={slot.colour}
          choices={props.choices}
          other
          onChange={(hex) => props.onChange(recolourTemplate(props.template, slot.key, hex))}
        />
      ))}
    </details>
  );
}
