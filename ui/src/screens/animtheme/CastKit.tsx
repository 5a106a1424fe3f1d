// The ready-made drawn characters, each with its look and role.
import { Plus, Trash2 } from "lucide-react";
import { thAnimTheme } from "../../i18n/thAnimTheme";
import { KIT_LOOKS } from "../../lib/animation/cast";
import { Button } from "../../ui";
import { Head, TextField } from "./fields";
import { addKitMember, canAddKit, characterUrl, editKitMember, removeKitMember } from "./rules";
import type { CastState } from "./useCast";

const T = thAnimTheme.cast;

export function CastKit(props: { cast: CastState }) {
  const { view, busy, write, kitUsed } = props.cast;
  return (
    <section className={kitUsed ? "at-part" : "at-part at-dimmed"}>
      <Head title={T.kit} tip={T.kitTip} />
      <div className="at-kit">
        {view.cast.kit.map((member, index) => (
          <div key={member.id} className="at-kit__member" data-member={member.id}>
            <img src={characterUrl(member.look)} alt="" className="at-kit__drawing" />
            <select
              className="field__input"
              aria-label={T.look}
              value={member.look}
              onChange={(event) =>
                write((v) => editKitMember(v.cast, member.id, { look: Number(event.target.value) }))
              }
            >
              {KIT_LOOKS.map((look, i) => (
                <option key={look.name} value={i}>
                  {look.name}
                </option>
              ))}
            </select>
            <TextField
              label={T.role}
              hideLabel
              max={8}
              placeholder={T.role}
              value={member.role}
              onChange={(role) => write((v) => editKitMember(v.cast, member.id, { role }))}
            />
            <Button
              size="sm"
              variant="ghost"
              aria-label={T.removeKit(index + 1)}
              title={T.removeKit(index + 1)}
              disabled={busy}
              icon={<Trash2 size={14} aria-hidden="true" />}
              onClick={() => write((v) => removeKitMember(v.cast, member.id))}
            />
          </div>
        ))}
      </div>
      {canAddKit(view.cast) ? (
        <Button
          size="sm"
          disabled={busy}
          icon={<Plus size={14} aria-hidden="true" />}
          onClick={() => write((v) => addKitMember(v.cast))}
        >
          {T.addKit}
        </Button>
      ) : null}
    </section>
  );
}
