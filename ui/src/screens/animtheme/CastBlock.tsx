// The channel's cast for its animations: which kinds of character the AI may use, the mascots
// with one picture per pose (brand-kit mascots among them until edited), the owner's photo cut
// out on this machine, and the ready-made drawn characters. One picture operation runs at a
// time; every change is written into the channel style at once.
import { CastCreator } from "./CastCreator";
import { CastKit } from "./CastKit";
import { CastMascots } from "./CastMascots";
import { CastUse } from "./CastUse";
import { useCast, type CastBlockProps } from "./useCast";

export type { CastBlockProps };

export function CastBlock(props: CastBlockProps) {
  const cast = useCast(props);
  return (
    <div className="at-block">
      <CastUse cast={cast} />
      <CastMascots cast={cast} />
      <CastCreator cast={cast} />
      <CastKit cast={cast} />
    </div>
  );
}
