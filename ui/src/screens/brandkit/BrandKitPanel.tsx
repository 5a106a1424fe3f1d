// The "Brand kit / CI" section of the channel style screen: the kit's files (picked or dropped),
// reading them, the brand's web site or pasted text, the review of what was found, and once the
// kit is confirmed its summary, editor, CI check and branded samples.
import { thBrand } from "../../i18n/thBrand";
import { CardHead } from "../channel/Card";
import { CiCheck } from "./CiCheck";
import { FilesBlock } from "./FilesBlock";
import { KitEditor, KitSummary } from "./KitEditor";
import { AddResults, KitSources } from "./KitSources";
import { ReviewPanel } from "./ReviewPanel";
import { BrandSamples } from "./Samples";
import { useBrandKit, type BrandKitPanelProps } from "./useBrandKit";
import "./brandkit.css";

const P = thBrand.panel;

export default function BrandKitPanel(props: BrandKitPanelProps) {
  const { channel } = props;
  const state = useBrandKit(props);
  const { kit, fonts, namedFonts, inUse, busy, toast, files, drop, reading } = state;
  const { review, extraction } = reading;
  return (
    <section
      ref={state.section}
      className={drop.dragOver ? "bk-panel is-drag-over" : "bk-panel"}
      aria-label={P.title}
      {...drop.browserDrag}
    >
      <CardHead title={P.title} tag={inUse ? P.inUse : P.notSet} tip={P.tip} />
      {toast && (
        <p className="bk-toast" role="status">
          {toast}
        </p>
      )}
      {drop.dragOver && <div className="bk-drop">{P.dropOverlay}</div>}

      <FilesBlock
        kit={kit}
        fonts={fonts}
        busy={busy}
        onPickLogo={(v) => void files.pickLogo(v)}
        onRemove={files.removeAsset}
        onAddFont={() => void files.pickFont()}
        onAddCi={() => void files.pickCi()}
        onAddReference={() => void files.pickReference()}
        onAddMascot={() => void files.pickMascot()}
      />

      {files.results && <AddResults results={files.results} onClose={files.closeResults} />}

      {!review && (
        <KitSources reading={reading} busy={busy} inShell={state.inShell} inUse={inUse} />
      )}

      {review && extraction && (
        <ReviewPanel
          review={review}
          extraction={extraction}
          onReview={reading.setReview}
          brandFonts={namedFonts}
          aiBusy={reading.aiBusy}
          aiError={reading.aiError}
          onAskAi={() => void reading.askAi()}
          captionFont={reading.captionFont}
          onCaptionFont={reading.setCaptionFont}
          confirming={reading.confirming}
          onCancel={reading.closeReview}
          onConfirm={() => void reading.confirm()}
        />
      )}

      {inUse && !review && (
        <>
          <KitSummary
            kit={kit}
            brandFonts={namedFonts}
            editing={reading.editing}
            onEditing={reading.setEditing}
          />
          {reading.editing && (
            <KitEditor
              kit={kit}
              brandFontOptions={state.fontOptions}
              fontUploading={busy === "font"}
              onUploadFont={() => void files.pickFont()}
              onLook={state.applyAgain}
              onRules={state.storeKit}
            />
          )}
          <CiCheck issues={state.issues} onFix={state.fixStyle} fixLabel={thBrand.check.fixHere} />
          <BrandSamples channel={channel} />
        </>
      )}
    </section>
  );
}
