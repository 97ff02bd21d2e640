// Pictures named by the task catalogue and the branding views, drawn for
// this program as simple SVG illustrations.

import rhythm from '../assets/pictures/rhythm.svg';
import rhythmContinue from '../assets/pictures/rhythmContinue.svg';
import roadBackground from '../assets/pictures/road-background.svg';
import rhythmFruit from '../assets/pictures/rhythmFruit.svg';
import rhythmDrum from '../assets/pictures/rhythmDrum.svg';
import rhythmBasketball from '../assets/pictures/rhythmBasketball.svg';
import rhythmSoccer from '../assets/pictures/rhythmSoccer.svg';
import rhythmCannon from '../assets/pictures/rhythmCannon.svg';
import rhythmPaintball from '../assets/pictures/rhythmPaintball.svg';
import monsters from '../assets/pictures/monsters.svg';
import appIcon from '../assets/images/rhythm-app-icon.svg';
import assessmentBrain from '../assets/pictures/rhythm-assessment-brain.svg';
import reportCerebellum from '../assets/pictures/rhythm-report-cerebellum.svg';

const pictures: Record<string, string> = {
  rhythm,
  rhythmContinue,
  'road-background': roadBackground,
  rhythmFruit,
  rhythmDrum,
  rhythmBasketball,
  rhythmSoccer,
  rhythmCannon,
  rhythmPaintball,
  monsters,
  'rhythm-app-icon': appIcon,
  'rhythm-assessment-brain': assessmentBrain,
  'rhythm-report-cerebellum': reportCerebellum,
};

/** Address of a named picture; undefined for a name without one. */
export function pictureUrl(name: string): string | undefined {
  return Object.hasOwn(pictures, name) ? pictures[name] : undefined;
}
