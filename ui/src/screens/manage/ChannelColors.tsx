// The channel colour group: the seven two-colour pairs as radio buttons named in Thai.
import { useId } from "react";
import { thManage } from "../../i18n/thManage";
import { AVATAR_COLORS } from "../../lib/project/defaults";
import "./manage.css";

const T = thManage;

/** Pairs are the same colour when their dark values match, whatever the letter case. */
export const sameChannelColor = (a: readonly string[] | undefined, b: readonly string[]) =>
  a?.[1]?.toUpperCase() === b[1].toUpperCase();

export function ChannelColors({
  value,
  onChange,
}: {
  value: readonly [string, string] | undefined;
  onChange: (color: [string, string]) => void;
}) {
  const name = useId();
  return (
    <fieldset className="manage-colors" role="radiogroup" aria-label={T.channel.color}>
      <legend>{T.channel.color}</legend>
      {AVATAR_COLORS.map((avatar) => {
        const label = T.channel.colorName(T.palette[avatar.name] ?? avatar.name);
        return (
          <label
            key={avatar.name}
            className="manage-color"
            title={label}
            style={{
              background: `linear-gradient(135deg, ${avatar.colors[0]}, ${avatar.colors[1]})`,
            }}
          >
            <input
              type="radio"
              name={name}
              aria-label={label}
              checked={sameChannelColor(value, avatar.colors)}
              onChange={() => onChange([...avatar.colors])}
            />
          </label>
        );
      })}
    </fieldset>
  );
}
