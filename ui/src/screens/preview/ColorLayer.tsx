// The preview picture's colour: an inline SVG filter built from the clip's colour settings,
// applied to the layer around the picture, with the vignette and grain drawn over it. Without
// any colour the layer adds nothing; it is always there so the media inside never remount (the
// range player holds on to its elements).
import { useId, type ReactNode } from "react";
import {
  colorLayer,
  GRAIN_OPACITY,
  VIGNETTE_GRADIENT,
  type ClipColor,
  type FilterStep,
  type LookTables,
} from "../../lib/players/colorLayer";

function Step({ step }: { step: FilterStep }) {
  if (step.kind === "matrix") return <feColorMatrix type="matrix" values={step.values.join(" ")} />;
  if (step.kind === "convolve")
    return (
      <feConvolveMatrix
        order="3"
        kernelMatrix={step.kernel.join(" ")}
        divisor="1"
        edgeMode="duplicate"
        preserveAlpha="true"
      />
    );
  return (
    <feComponentTransfer>
      <feFuncR type="table" tableValues={step.r.join(" ")} />
      <feFuncG type="table" tableValues={step.g.join(" ")} />
      <feFuncB type="table" tableValues={step.b.join(" ")} />
    </feComponentTransfer>
  );
}

export function ColorLayer(props: {
  color?: ClipColor | null;
  /** The channel's imported looks, for a clip whose look is one of them. */
  looks?: LookTables;
  children: ReactNode;
}) {
  const id = `clipcolor-${useId().replace(/[^a-zA-Z0-9_-]/g, "")}`;
  const layer = colorLayer(props.color, props.looks);
  const filtered = !!layer && layer.steps.length > 0;
  return (
    <div className="color-layer" data-color-layer={id}>
      {filtered && (
        <svg className="color-layer__defs" aria-hidden width="0" height="0">
          <filter id={id} colorInterpolationFilters="sRGB">
            {layer!.steps.map((step, i) => (
              <Step key={i} step={step} />
            ))}
          </filter>
        </svg>
      )}
      <div
        className="color-layer__picture"
        style={filtered ? { filter: `url(#${id})` } : undefined}
      >
        {props.children}
      </div>
      {layer?.vignette && (
        <div className="color-layer__over" style={{ background: VIGNETTE_GRADIENT }} />
      )}
      {layer?.grain && (
        <svg
          className="color-layer__over"
          aria-hidden
          style={{ opacity: GRAIN_OPACITY, mixBlendMode: "overlay" }}
        >
          <filter id={`${id}-grain`}>
            <feTurbulence type="fractalNoise" baseFrequency="1.1" numOctaves="2" />
            <feColorMatrix type="saturate" values="0" />
          </filter>
          <rect width="100%" height="100%" filter={`url(#${id}-grain)`} />
        </svg>
      )}
    </div>
  );
}
