// The record builders of the engine games, by task. Pure but for the
// builders' clock and random id.
import {
  buildBasketballRecord,
  buildCannonRecord,
  buildContinueRecord,
  buildDrumRecord,
  buildFruitRecord,
  buildPaintballRecord,
  buildRhythmRecord,
  buildSoccerRecord,
} from '../records/sessionRecords';

export const engineRecordBuilders: Readonly<Record<string, typeof buildRhythmRecord>> = {
  rhythm: buildRhythmRecord,
  rhythmContinue: buildContinueRecord,
  rhythmFruit: buildFruitRecord,
  rhythmDrum: buildDrumRecord,
  rhythmBasketball: buildBasketballRecord,
  rhythmSoccer: buildSoccerRecord,
  rhythmCannon: buildCannonRecord,
  rhythmPaintball: buildPaintballRecord,
};
