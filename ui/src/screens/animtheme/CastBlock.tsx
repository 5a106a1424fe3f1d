// The channel's cast for its animations: which kinds of character the AI may use, the mascots
// with one picture per pose (brand-kit mascots among them until edited), the owner's photo cut
// out on this machine, and the ready-made drawn characters. One picture operation runs at a
// time; every change is written into the channel style at once.
import { Plus, Trash2, X } from "lucide-react";
import { useRef, useState } from "react";
import { errorText, isInShell, newJobId } from "../../bridge";
import { cutoutCreatorPhoto, mascotPicture } from "../../bridge/animation";
import { thAnimTheme } from "../../i18n/thAnimTheme";
import {
  CAST_USE_LABELS,
  CAST_USES,
  KIT_LOOKS,
  MASCOT_POSE_NAMES,
  MASCOT_POSES,
  type ChannelCast,
  type Mascot,
  type MascotPose,
  type PicturePath,
} from "../../lib/animation/cast";
import { characterSvg } from "../../lib/animation/characters";
import type { Channel, ChannelStyle } from "../../lib/project/types";
import { Button, ToggleChip } from "../../ui";
import { Head, TextField } from "./fields";
import { pickMascotPicture, pickPhoto, storeMascotPicture, usePicture } from "./pictures";
import {
  addKitMember,
  addMascot,
  canAddKit,
  canAddMascot,
  castView,
  editKitMember,
  editMascot,
  isKitOnly,
  nameFromFile,
  ownPose,
  removeKitMember,
  removeMascot,
  setCreator,
  setPose,
  storedCast,
  toggleUse,
  type CastView,
} from "./rules";

const T = thAnimTheme.cast;

type StyleChange = (change: (style: ChannelStyle) => ChannelStyle) => void;

export interface CastBlockProps {
  channel: Channel;
  onStyle: StyleChange;
  notice: (text: string) => void;
}

function Picture({ picture, round }: { picture: PicturePath | undefined; round?: boolean }) {
  const url = usePicture(picture);
  return url ? <img src={url} alt="" className={round ? "at-round" : undefined} /> : null;
}

// The drawing is made to sit inside a page's HTML; a picture of its own is read as XML, which
// wants the namespace and a value for every attribute (the page's bare `data-head` marks).
const characterUrl = (look: number) =>
  `data:image/svg+xml;charset=utf-8,${encodeURIComponent(
    characterSvg(look)
      .replace("<svg ", '<svg xmlns="http://www.w3.org/2000/svg" ')
      .replace(/ (data-[a-z-]+)(?=[\s/>])/g, ' $1=""'),
  )}`;

export function CastBlock({ channel, onStyle, notice }: CastBlockProps) {
  const view = castView(channel.style);
  const inShell = isInShell();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const [status, setStatus] = useState("");

  // Built from the style as it is when the change lands: a picture may take a while to store.
  const write = (change: (view: CastView) => ChannelCast) =>
    onStyle((style) => ({ ...style, animationCast: storedCast(change(castView(style))) }));

  /** Runs one picture operation; the others wait, their buttons disabled. */
  const run = async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } finally {
      running.current = false;
      setBusy(false);
      setStatus("");
    }
  };

  const addNew = () =>
    run(async () => {
      try {
        const picked = await pickMascotPicture(T.pickMascot);
        if (!picked) return;
        const picture = await storeMascotPicture(channel.id, picked);
        write((v) => addMascot(v, picked.file, picture));
        if (picture.opaque) notice(T.opaque);
      } catch (error) {
        notice(errorText(error, T.addFailed));
      }
    });

  const pickPose = (mascot: Mascot, pose: MascotPose) =>
    run(async () => {
      try {
        const picked = await pickMascotPicture(T.pickPose(MASCOT_POSE_NAMES[pose], mascot.name));
        if (!picked) return;
        const picture = await storeMascotPicture(channel.id, picked);
        write((v) => setPose(v, mascot.id, pose, picture));
        if (picture.opaque) notice(T.opaque);
      } catch (error) {
        notice(errorText(error, T.addFailed));
      }
    });

  const clearPose = (mascot: Mascot, pose: MascotPose, path: string) =>
    run(async () => {
      try {
        const cleared = await mascotPicture(channel.id, path, true);
        write((v) => setPose(v, mascot.id, pose, { path: cleared.path }));
        notice(T.cleared);
      } catch {
        notice(T.clearFailed);
      }
    });

  const pickCreator = () =>
    run(async () => {
      try {
        const picked = await pickPhoto(T.pickCreator);
        if (!picked) return;
        const name = nameFromFile(picked.file);
        if (!picked.path) {
          write((v) => setCreator(v.cast, { src: picked.src!, name }));
          notice(T.creatorBrowser);
          return;
        }
        setStatus(T.cutting);
        const reply = await cutoutCreatorPhoto(
          channel.id,
          picked.path,
          newJobId("cutout"),
          (progress) => setStatus(progress.message || T.cutting),
        );
        write((v) =>
          setCreator(v.cast, {
            path: reply.path,
            ...(reply.cutoutPath ? { cutoutPath: reply.cutoutPath } : {}),
            name,
          }),
        );
        notice(reply.cutoutPath ? T.creatorDone : T.creatorFailed(reply.error ?? ""));
      } catch (error) {
        notice(errorText(error));
      }
    });

  const creator = view.cast.creator;
  const kitUsed = view.use.includes("kit");

  return (
    <div className="at-block">
      <section className="at-part">
        <Head title={T.use} tip={T.useTip} />
        <div className="chips" role="group" aria-label={T.use}>
          {CAST_USES.map((who) => (
            <ToggleChip
              key={who}
              disabled={busy}
              pressed={view.use.includes(who)}
              onClick={() => write((v) => ({ ...v.cast, use: toggleUse(v, who) }))}
            >
              {CAST_USE_LABELS[who]}
            </ToggleChip>
          ))}
          <ToggleChip
            disabled={busy}
            pressed={view.use.length === 0}
            onClick={() => write((v) => ({ ...v.cast, use: toggleUse(v, "none") }))}
          >
            {T.none}
          </ToggleChip>
        </div>
        {view.use.includes("mascot") && view.mascots.length === 0 ? (
          <p className="muted">{T.noMascots}</p>
        ) : null}
      </section>

      <section className="at-part">
        <Head title={T.mascots} tip={T.mascotsTip} />
        {view.mascots.map((mascot) => {
          const kitOnly = isKitOnly(view, mascot.id);
          return (
            <div key={mascot.id} className="at-mascot" data-mascot={mascot.id}>
              <div className="at-row">
                <TextField
                  label={T.name}
                  hideLabel
                  max={30}
                  placeholder={T.namePlaceholder}
                  value={mascot.name}
                  onChange={(name) =>
                    write((v) => editMascot(v, mascot.id, (m) => ({ ...m, name })))
                  }
                />
                <TextField
                  label={T.description}
                  hideLabel
                  max={120}
                  placeholder={T.descriptionPlaceholder}
                  value={mascot.description ?? ""}
                  onChange={(description) =>
                    write((v) => editMascot(v, mascot.id, (m) => ({ ...m, description })))
                  }
                />
                {kitOnly ? <span className="pill tone-blue">{T.fromKit}</span> : null}
                {kitOnly ? null : (
                  <Button
                    size="sm"
                    variant="ghost"
                    aria-label={T.removeMascot(mascot.name)}
                    title={T.removeMascot(mascot.name)}
                    disabled={busy}
                    icon={<Trash2 size={14} aria-hidden="true" />}
                    onClick={() => write((v) => removeMascot(v, mascot.id))}
                  />
                )}
              </div>
              <div className="at-poses">
                {MASCOT_POSES.map((pose) => {
                  const picture = mascot.poses[pose];
                  const own = ownPose(view, mascot.id, pose);
                  const poseName = MASCOT_POSE_NAMES[pose];
                  return (
                    <div key={pose} className="at-pose">
                      <button
                        type="button"
                        className="at-tile"
                        disabled={busy}
                        aria-label={picture ? T.changePose(poseName) : T.addPose(poseName)}
                        title={picture ? T.changePose(poseName) : T.addPose(poseName)}
                        onClick={() => void pickPose(mascot, pose)}
                      >
                        {picture ? (
                          <Picture picture={picture} />
                        ) : (
                          <Plus size={18} aria-hidden="true" />
                        )}
                      </button>
                      <span className="at-pose__name">{poseName}</span>
                      {own?.opaque && own.path && inShell ? (
                        <Button
                          size="sm"
                          variant="ghost"
                          disabled={busy}
                          onClick={() => void clearPose(mascot, pose, own.path!)}
                        >
                          {T.clear}
                        </Button>
                      ) : null}
                      {own ? (
                        <Button
                          size="sm"
                          variant="ghost"
                          disabled={busy}
                          aria-label={T.removePose(poseName)}
                          title={T.removePose(poseName)}
                          icon={<X size={12} aria-hidden="true" />}
                          onClick={() => write((v) => setPose(v, mascot.id, pose, undefined))}
                        />
                      ) : null}
                    </div>
                  );
                })}
              </div>
            </div>
          );
        })}
        {canAddMascot(view) ? (
          <Button
            size="sm"
            disabled={busy}
            icon={<Plus size={14} aria-hidden="true" />}
            onClick={() => void addNew()}
          >
            {T.addMascot}
          </Button>
        ) : null}
      </section>

      <section className="at-part">
        <Head title={T.creator} tip={T.creatorTip} />
        <div className="at-row">
          {creator ? (
            <span className="at-tile at-tile--still">
              <Picture
                picture={
                  creator.cutoutPath
                    ? { path: creator.cutoutPath }
                    : creator.path
                      ? { path: creator.path }
                      : { src: creator.src! }
                }
                round={!creator.cutoutPath}
              />
            </span>
          ) : null}
          {creator ? (
            <span className="muted">{creator.cutoutPath ? T.creatorCut : T.creatorRound}</span>
          ) : null}
          <Button size="sm" disabled={busy} onClick={() => void pickCreator()}>
            {T.choosePicture}
          </Button>
          {creator ? (
            <Button
              size="sm"
              variant="ghost"
              disabled={busy}
              aria-label={T.removeCreator}
              title={T.removeCreator}
              icon={<Trash2 size={14} aria-hidden="true" />}
              onClick={() => write((v) => setCreator(v.cast, undefined))}
            />
          ) : null}
        </div>
        {status ? (
          <p className="muted" role="status">
            {status}
          </p>
        ) : null}
      </section>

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
                  write((v) =>
                    editKitMember(v.cast, member.id, { look: Number(event.target.value) }),
                  )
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
    </div>
  );
}
