// The kit's files: the three logo slots, the uploaded brand fonts, the brandbook files, the
// reference pictures and the mascots, each with its add and delete buttons.
import type { BrandAsset, BrandKit, BrandLogoVariant } from "../../lib/brandkit/kit";
import { brandLogoOf } from "../../lib/brandkit/kit";
import { extensionOf } from "../../lib/brandkit/verdict";
import { thBrand } from "../../i18n/thBrand";
import { Button } from "../../ui";
import { LOGO_LABELS, type StoredBrandFont } from "./addFiles";
import { usePreview } from "./preview";

const P = thBrand.panel;
const VARIANTS: readonly BrandLogoVariant[] = ["primary", "mono", "icon"];

export type BusySlot =
  | "logo-primary"
  | "logo-mono"
  | "logo-icon"
  | "mascot"
  | "reference"
  | "brandbook"
  | "font"
  | "extract"
  | "web";

function Thumb(props: { asset: BrandAsset | undefined; dark?: boolean }) {
  const url = usePreview(props.asset);
  return (
    <span className={props.dark ? "bk-thumb bk-thumb--dark" : "bk-thumb bk-checker"}>
      {url ? <img src={url} alt="" /> : null}
    </span>
  );
}

/** The kind of a kit file as its row describes it. */
export function assetKind(asset: BrandAsset): string {
  const K = P.kinds;
  if (asset.convertedFrom === "ai") return K.illustrator;
  const ext = extensionOf(typeof asset.path === "string" && asset.path ? asset.path : asset.name);
  if (ext === "pdf") return K.pdf;
  if (ext === "pptx" || ext === "docx" || ext === "odp" || ext === "odt" || ext === "key")
    return K[ext];
  if (ext === "txt" || ext === "md") return K.text;
  return K.image;
}

function AssetRow(props: { asset: BrandAsset; onRemove: () => void }) {
  const { asset } = props;
  const parts = [assetKind(asset)];
  if (typeof asset.pages === "number" && asset.pages > 0) parts.push(P.pages(asset.pages));
  if (typeof asset.convertedFrom === "string" && asset.convertedFrom !== "ai")
    parts.push(P.converted(asset.convertedFrom));
  const picture = typeof asset.mime === "string" && asset.mime.startsWith("image/");
  return (
    <li className="bk-asset">
      {picture ? (
        <Thumb asset={asset} />
      ) : (
        <span className="bk-thumb bk-thumb--file" aria-hidden="true" />
      )}
      <span className="bk-asset__name">{asset.name}</span>
      <span className="muted">{parts.join(" · ")}</span>
      <Button
        size="sm"
        variant="ghost"
        aria-label={P.removeAsset(asset.name)}
        onClick={props.onRemove}
      >
        ×
      </Button>
    </li>
  );
}

export function FilesBlock(props: {
  kit: BrandKit;
  fonts: readonly StoredBrandFont[];
  busy: BusySlot | null;
  onPickLogo: (variant: BrandLogoVariant) => void;
  onRemove: (asset: BrandAsset) => void;
  onAddFont: () => void;
  onAddCi: () => void;
  onAddReference: () => void;
  onAddMascot: () => void;
}) {
  const { kit, busy } = props;
  const of = (kind: string) => kit.assets.filter((a) => a.kind === kind);
  return (
    <div className="bk-files">
      <div className="bk-logo-slots">
        {VARIANTS.map((variant) => {
          const logo = brandLogoOf(kit, variant);
          const label = LOGO_LABELS[variant];
          const background = logo && (logo.mime === "image/jpeg" || logo.transparent !== true);
          return (
            <div key={variant} className="bk-slot" title={P.logos[variant].tip}>
              <Thumb asset={logo} dark={variant === "mono"} />
              <strong>{label}</strong>
              <span className="muted">
                {!logo
                  ? P.noLogo
                  : background
                    ? P.hasBackground
                    : logo.transparent
                      ? P.transparent
                      : logo.name}
              </span>
              <Button
                size="sm"
                disabled={busy === `logo-${variant}`}
                onClick={() => props.onPickLogo(variant)}
                aria-label={`${logo ? P.change : P.choose} ${label}`}
              >
                {logo ? P.change : P.choose}
              </Button>
              {logo && (
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label={P.remove(label)}
                  onClick={() => props.onRemove(logo)}
                >
                  ×
                </Button>
              )}
            </div>
          );
        })}
      </div>

      <div className="bk-group">
        <h5>{P.brandFonts}</h5>
        {props.fonts.map((f) => (
          <span key={f.id} className="pill tone-plain">
            {f.name}
          </span>
        ))}{" "}
        <Button size="sm" disabled={busy === "font"} onClick={props.onAddFont}>
          {busy === "font" ? P.addingFont : P.addFont}
        </Button>
      </div>

      <div className="bk-group">
        <h5 title={P.brandbookTip}>{P.brandbook}</h5>
        <ul className="bk-assets">
          {of("brandbook").map((a) => (
            <AssetRow key={a.id} asset={a} onRemove={() => props.onRemove(a)} />
          ))}
        </ul>
        <Button size="sm" disabled={busy === "brandbook"} onClick={props.onAddCi}>
          {P.addCi}
        </Button>{" "}
        <span className="muted" title={`${P.supportedTitle}: ${P.supported}`}>
          {P.dropHere}
        </span>
      </div>

      <div className="bk-group">
        <h5 title={P.referencesTip}>{P.references}</h5>
        <ul className="bk-assets">
          {of("reference").map((a) => (
            <AssetRow key={a.id} asset={a} onRemove={() => props.onRemove(a)} />
          ))}
        </ul>
        <Button size="sm" disabled={busy === "reference"} onClick={props.onAddReference}>
          {P.addPicture}
        </Button>
      </div>

      <div className="bk-group">
        <h5 title={P.mascotsTip}>{P.mascots}</h5>
        <ul className="bk-assets">
          {of("mascot").map((a) => (
            <AssetRow key={a.id} asset={a} onRemove={() => props.onRemove(a)} />
          ))}
        </ul>
        <Button size="sm" disabled={busy === "mascot"} onClick={props.onAddMascot}>
          {P.addMascot}
        </Button>
      </div>
    </div>
  );
}
