import { sessionTitle, taskBrainTag, taskCatalog, taskTitle } from './taskCatalog';
import { pictureUrl } from '../gameKit/taskPictures';
import { record } from '../records/testing/testRecords';

describe('task catalogue', () => {
  it('lists every game of this edition once, each with a picture and a tag', () => {
    const edition = ['rhythm', 'rhythmContinue', 'rhythmDrive', 'rhythmFruit', 'rhythmDrum', 'rhythmBasketball', 'rhythmSoccer', 'rhythmCannon', 'rhythmPaintball', 'rhythmColor', 'rhythmDual'];
    expect(taskCatalog.map((e) => e.task)).toEqual(edition);
    for (const entry of taskCatalog) {
      expect(pictureUrl(entry.image)).toBeTruthy();
      expect(taskBrainTag(entry.task)).toMatch(/ · /);
    }
  });

  it.each([
    ['rhythm', '节拍命中'],
    ['rhythmDual', '双手节奏基本功'],
    ['rhythmEnglish', '英语切水果（已移除）'],
    ['somethingElse', '节奏训练'],
  ])('titles %s as %s', (task, title) => expect(taskTitle(task)).toBe(title));

  it.each([
    ['guided', '双手带练'],
    ['free', '双手节奏基本功'],
    ['freePlay', '双手节奏基本功'],
  ])('titles a two-hand record in %s practice as %s', (practiceMode, title) => {
    expect(sessionTitle(record({ task: 'rhythmDual', dualRhythmConfig: { practiceMode } }))).toBe(title);
  });

  it('has no tag for removed or unknown games', () => {
    expect(taskBrainTag('rhythmEnglish')).toBeUndefined();
    expect(taskBrainTag('toString')).toBeUndefined();
  });
});
