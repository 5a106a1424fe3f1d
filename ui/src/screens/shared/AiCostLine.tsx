// The cost line beside an AI action, priced while the action's request would change.
import { CostLine } from "./StatusWidgets";
import { useAiCost, type Pricer } from "./cost";

export function AiCostLine({
  costKey,
  price,
  label,
  tip,
}: {
  /** Names everything the request depends on; null shows no line. */
  costKey: string | null;
  price: Pricer;
  /** What is priced, before the estimate ("หาช่วงเด็ด"). */
  label?: string;
  /** What the estimate counts; it may depend on the answering source. */
  tip?: string | ((active: string) => string);
}) {
  const cost = useAiCost(costKey, price);
  if (!cost.text && !cost.stub) return null;
  const text = label ? (cost.text ? `${label} · ${cost.text}` : label) : cost.text;
  const title = typeof tip === "function" ? (cost.active ? tip(cost.active) : undefined) : tip;
  return <CostLine text={text} stub={cost.stub} {...(title ? { tip: title } : {})} />;
}
