// Still previews of branded graphics: a title card, the cover, a name strip and a follow card,
// drawn with the same renderers as the clips.
import { useMemo } from "react";
import type { Channel } from "../../lib/project/types";
import { confirmedBrandKit, normalizeBrandKit } from "../../lib/brandkit/kit";
import { brandCover } from "../../lib/brandkit/brandCover";
import { normalizeCardSpec, type CardSpec } from "../../lib/cards/cardRecord";
import { templateFromPreset, titleTemplate } from "../../lib/cover/templates";
import { cardTheme } from "../../lib/style";
import { thBrand } from "../../i18n/thBrand";
import { CardPreview } from "../cards/CardPreview";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import { CoverCanvas } from "../cover/CoverCanvas";

const S = thBrand.panel.samples;
const CARD_FRAME = { width: 1080, height: 1920 };
const COVER_FRAME = { width: 540, height: 960 };
const WIDTH = 112;

export function BrandSamples(props: { channel: Channel }) {
  const { channel } = props;
  const style = channel.style;
  const theme = useMemo(
    () => cardTheme(style, { channelName: channel.name }),
    [style, channel.name],
  );
  const brandFonts = useMemo(() => channelBrandFonts(channel), [channel]);
  const tagline = normalizeBrandKit(style.brandKit)?.rules.tagline;
  const cards = useMemo(
    () =>
      [
        [
          S.titleCard,
          {
            template: "title",
            durationSec: 4,
            tone: "auto",
            kicker: S.kicker,
            title: S.cardTitle,
            subtitle: tagline ?? S.subtitle,
            emphasis: [S.emphasis],
          },
        ],
        [
          S.nameTag,
          {
            template: "lower-third",
            durationSec: 4,
            tone: "auto",
            name: channel.name || S.speaker,
            role: S.speakerRole,
          },
        ],
        [
          S.follow,
          {
            template: "cta",
            durationSec: 4,
            tone: "brand",
            headline: S.followHeadline,
            action: S.followAction,
            showLogo: true,
          },
        ],
      ].flatMap(([label, raw]) => {
        const spec = normalizeCardSpec(raw);
        return spec ? [[label as string, spec] as [string, CardSpec]] : [];
      }),
    [tagline, channel.name],
  );
  const cover = useMemo(() => {
    const own = titleTemplate(style.cover);
    if (own?.enabled) return own;
    const base = templateFromPreset("talk", style.brand?.color);
    const kit = confirmedBrandKit(style.brandKit);
    return kit ? brandCover(base, kit) : base;
  }, [style.cover, style.brand?.color, style.brandKit]);
  const lines = useMemo(
    () => ({ line1: S.coverLine1, line2: S.coverLine2, accent: [S.coverAccent] }),
    [],
  );
  const [title, ...rest] = cards;
  return (
    <section className="bk-samples" aria-label={S.title}>
      <h5>{S.title}</h5>
      <div className="bk-samples__row">
        {title && (
          <figure>
            <CardPreview
              spec={title[1]}
              theme={theme}
              frame={CARD_FRAME}
              brandFonts={brandFonts}
              width={WIDTH}
              label={title[0]}
              still
            />
            <figcaption>{title[0]}</figcaption>
          </figure>
        )}
        <figure>
          <CoverCanvas
            frame={COVER_FRAME}
            template={cover}
            lines={lines}
            channelName={channel.name}
            brandFonts={brandFonts}
            width={WIDTH}
            label={S.cover}
          />
          <figcaption>{S.cover}</figcaption>
        </figure>
        {rest.map(([label, spec]) => (
          <figure key={label}>
            <CardPreview
              spec={spec}
              theme={theme}
              frame={CARD_FRAME}
              brandFonts={brandFonts}
              width={WIDTH}
              label={label}
              still
            />
            <figcaption>{label}</figcaption>
          </figure>
        ))}
      </div>
    </section>
  );
}
