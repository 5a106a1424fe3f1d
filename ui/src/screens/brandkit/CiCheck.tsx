// The CI check block: what a style or cover uses that its brand kit does not have, each with the
// kit's nearest colour or its heading font, and the button that puts the kit back on.
import type { CiIssue } from "../../lib/brandkit/check";
import { thBrand } from "../../i18n/thBrand";
import { Button } from "../../ui";

const T = thBrand.check;

function Value(props: { kind: CiIssue["kind"]; value: string }) {
  if (props.kind !== "color") return <>{props.value}</>;
  return (
    <>
      <span className="swatch-dot" style={{ background: props.value }} aria-hidden="true" />{" "}
      {props.value}
    </>
  );
}

export function CiCheck(props: {
  issues: readonly CiIssue[];
  onFix?: () => void;
  fixLabel?: string;
  hint?: string;
}) {
  if (props.issues.length === 0) {
    return (
      <p className="bk-ci bk-ci--ok" role="status">
        {T.ok}
      </p>
    );
  }
  return (
    <section className="bk-ci" aria-label={T.title(props.issues.length)}>
      <h5 title={T.tip}>{T.title(props.issues.length)}</h5>
      <ul>
        {props.issues.map((issue) => (
          <li key={`${issue.where}|${issue.value}`}>
            {issue.where}: <Value kind={issue.kind} value={issue.value} />
            {issue.suggestion && (
              <>
                {" "}
                {T.nearest} <Value kind={issue.kind} value={issue.suggestion} />
              </>
            )}
          </li>
        ))}
      </ul>
      {props.onFix ? (
        <Button size="sm" onClick={props.onFix}>
          {props.fixLabel ?? T.fix}
        </Button>
      ) : props.hint ? (
        <p className="muted">{props.hint}</p>
      ) : null}
    </section>
  );
}
