// The animation look of a channel on its style screen: the theme card (the theme and the saved
// animation styles) and the cast card. Each takes the channel, the screen's style change and its
// notice line; the screen loads this folder on demand.
import { thAnimTheme } from "../../i18n/thAnimTheme";
import { CardHead } from "../channel/Card";
import type { ChannelCardProps } from "../channel/cardProps";
import { CastBlock } from "./CastBlock";
import { SavedStyles } from "./SavedStyles";
import { ThemeBlock } from "./ThemeBlock";
import "./animtheme.css";

export type AnimationCardProps = ChannelCardProps;

export function AnimationThemeCard(props: AnimationCardProps) {
  return (
    <div className="at-card">
      <CardHead title={thAnimTheme.themeCard.title} tip={thAnimTheme.themeCard.tip} />
      <ThemeBlock channel={props.channel} onStyle={props.onStyle} />
      <SavedStyles {...props} />
    </div>
  );
}

export function AnimationCastCard(props: AnimationCardProps) {
  return (
    <div className="at-card">
      <CardHead title={thAnimTheme.castCard.title} tip={thAnimTheme.castCard.tip} />
      <CastBlock {...props} />
    </div>
  );
}
